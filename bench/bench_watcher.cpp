// The directory watcher on a tree of 10,000 folders: the time to set up its watches, and the delay from a
// file event to its delivery under no-defer, each next to a bare inotify loop measured in the same run.
// Usage: bench_watcher [events (200)] [latency in seconds (0.05)]
#include "core/engine/DirectoryWatcher.h"
#include "core/queue/WorkQueue.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace vireko;

namespace {

// Builds a two-level tree in a temporary folder, watches it through DirectoryWatcher and through a
// plain inotify descriptor, and times both. Each file created in one leaf carries its index in its
// name. The watcher's callback and the bare reader thread parse that index and store an arrival
// time in the slot of that number, while the main thread polls both slots before it creates the
// next file. The time taken just before the creation is subtracted from each slot to give the two
// delays.
constexpr int topFolders = 100;  // of 99 folders each: 10,000 below the root
constexpr int leafFolders = 99;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // With an even count this is the upper of the two middle values: 200 delays give index 100,
    // the 101st smallest.
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double percentile90(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() * 9 / 10];
}

// Polls a slot that another thread fills; 0.0 means nothing has arrived yet. The receiving thread
// takes the time itself, so the 50 µs sleep adds nothing to a measured delay.
bool waitFor(const std::atomic<double>& slot, double seconds)
{
    const double until = monotonicSeconds() + seconds;
    while (slot.load() == 0.0) {
        if (monotonicSeconds() > until) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const int events = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const double latency = argc > 2 ? std::max(0.001, std::atof(argv[2])) : 0.05;

    char pattern[] = "/tmp/vireko-bench-watcher-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string root = pattern;
    // The root counts too, so the list ends with 1 + 100 + 100 × 99 = 10,001 folders.
    std::vector<std::string> folders{root};
    for (int i = 0; i < topFolders; ++i) {
        const std::string top = root + "/d" + std::to_string(i);
        mkdir(top.c_str(), 0755);
        folders.push_back(top);
        for (int j = 0; j < leafFolders; ++j) {
            const std::string leaf = top + "/d" + std::to_string(j);
            mkdir(leaf.c_str(), 0755);
            folders.push_back(leaf);
        }
    }
    const std::string leaf = root + "/d57/d42";

    // Set-up: the watcher walks and watches the tree; the reference adds the same watches from a known list.
    std::vector<std::atomic<double>> watcherAt(static_cast<std::size_t>(events));
    std::vector<std::atomic<double>> bareAt(static_cast<std::size_t>(events));
    const QString prefix = QString::fromStdString(leaf + "/e");
    // Declared after the slots and before the watcher: destruction runs in reverse, so the watcher
    // goes first, then its queue, then the slots its callback writes.
    ThreadQueue queue("bench-watcher");
    DirectoryWatcher watcher(
        {QString::fromStdString(root)}, latency, true, &queue,
        [&](const QStringList& paths, const std::vector<std::uint32_t>&) {
            const double now = monotonicSeconds();
            for (const QString& path : paths) {
                if (!path.startsWith(prefix)) continue;
                const int i = path.mid(prefix.size()).toInt();
                // The first report of a file wins; a later one for the same path must not
                // overwrite its arrival time.
                if (i >= 0 && i < events && watcherAt[static_cast<std::size_t>(i)] == 0.0)
                    watcherAt[static_cast<std::size_t>(i)] = now;
            }
        });
    // The first walk of freshly made folders also writes their access times; a second one shows the
    // usual case.
    double coldSetup = 0;
    {
        // The inner scope destroys this watcher before the measured one starts, and the time is
        // taken before that destruction.
        DirectoryWatcher cold({QString::fromStdString(root)}, latency, true, &queue, {});
        const double start = monotonicSeconds();
        cold.start();
        coldSetup = monotonicSeconds() - start;
    }
    const double setupStart = monotonicSeconds();
    watcher.start();
    const double setup = monotonicSeconds() - setupStart;

    const int bareFd = inotify_init1(IN_CLOEXEC);
    const double bareStart = monotonicSeconds();
    int bareWatches = 0;
    for (const std::string& folder : folders)
        if (inotify_add_watch(bareFd, folder.c_str(),
                              IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                  IN_CLOSE_WRITE | IN_ATTRIB | IN_ONLYDIR) >= 0)
            ++bareWatches;
    const double bareSetup = monotonicSeconds() - bareStart;

    // The bare loop: a thread blocked in read() on its own descriptor.
    const int leafWd = inotify_add_watch(bareFd, leaf.c_str(), IN_CREATE | IN_ONLYDIR);
    std::atomic<bool> running{true};
    std::thread bare([&] {
        alignas(inotify_event) char buffer[64 * 1024];
        while (running) {
            const ssize_t length = read(bareFd, buffer, sizeof buffer);
            const double now = monotonicSeconds();
            if (length <= 0) continue;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // Adding a watch for the same folder again on one descriptor returns the same
                // watch number and replaces its mask, so the leaf now reports creations only. The
                // check for 'e' skips the file named wake, which serves just to end the thread.
                if (event->wd == leafWd && event->len > 1 && event->name[0] == 'e') {
                    const int i = std::atoi(event->name + 1);
                    if (i >= 0 && i < events && bareAt[static_cast<std::size_t>(i)] == 0.0)
                        bareAt[static_cast<std::size_t>(i)] = now;
                }
                // Records vary in length: len covers the name with its padding, so header plus len
                // leads to the next one.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    });

    // One event at a time, each after a quiet period, so that no-defer delivers it at once. The file is
    // opened read-only: one creation event, no close-after-write event behind it.
    std::vector<double> watcherDelay;
    std::vector<double> bareDelay;
    int lost = 0;
    for (int i = 0; i < events; ++i) {
        std::this_thread::sleep_for(std::chrono::duration<double>(latency * 1.2));
        const std::string path = leaf + "/e" + std::to_string(i);
        const double wrote = monotonicSeconds();
        const int fd = open(path.c_str(), O_CREAT | O_RDONLY | O_CLOEXEC, 0644);
        if (fd >= 0) close(fd);
        // Waiting for both sides keeps the next file from being created while this one is still
        // under way. An event that either side misses within its 5 s counts as lost and enters
        // neither list, so both medians cover the same events.
        const bool both = waitFor(watcherAt[static_cast<std::size_t>(i)], 5.0) &&
                          waitFor(bareAt[static_cast<std::size_t>(i)], 5.0);
        if (!both) {
            ++lost;
            continue;
        }
        watcherDelay.push_back(watcherAt[static_cast<std::size_t>(i)] - wrote);
        bareDelay.push_back(bareAt[static_cast<std::size_t>(i)] - wrote);
    }
    const std::size_t watches = watcher.watchCount();
    watcher.stop();

    // The flag must be cleared before the file is created: the reader is blocked in read(), and
    // the creation wakes it to test the flag again. In the other order it could see the flag still
    // set and block for good, and join() would never return.
    running = false;
    const std::string wake = leaf + "/wake";
    if (const int fd = open(wake.c_str(), O_CREAT | O_RDONLY | O_CLOEXEC, 0644); fd >= 0) close(fd);
    bare.join();
    close(bareFd);
    QDir(QString::fromStdString(root)).removeRecursively();

    std::printf("watched tree: %zu folders, %zu watches\n", folders.size(), watches);
    std::printf(
        "set-up of the watches: DirectoryWatcher::start %.1f ms (%.1f ms when first listing the new "
        "folders); bare inotify_add_watch of the same %d folders from a list %.1f ms\n",
        setup * 1e3, coldSetup * 1e3, bareWatches, bareSetup * 1e3);
    std::printf("delivery delay of one event below the latency (no-defer, latency %.3f s, %zu events%s):\n",
                latency, watcherDelay.size(), lost ? ", some lost" : "");
    std::printf("  DirectoryWatcher on the engine's kind of queue: median %.3f ms, p90 %.3f ms\n",
                median(watcherDelay) * 1e3, percentile90(watcherDelay) * 1e3);
    std::printf("  bare inotify read loop:                         median %.3f ms, p90 %.3f ms\n",
                median(bareDelay) * 1e3, percentile90(bareDelay) * 1e3);
    return lost ? 1 : 0;
}
