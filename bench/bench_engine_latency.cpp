// The capture engine's delay from the close of an image written into a scratchpad folder to the first
// snapshot that holds it, over 30 files per way of writing, next to a bare inotify loop seeing the same close
// in the same run. Two ways of writing are measured: renamed in from a folder outside (one event), and
// written in place. The whole run is made twice: on a quiet machine, and loaded, beside twice the processors
// of busy spinners at the normal priority that the benchmark starts itself. With --poll-reference, a third
// run has the queue's timers on the poll timeout alone, whose kernel slack grows with the delay.
// With "disk", the quiet run is made a second time while another thread writes gigabytes of unrelated data to
// the same file system, and its capture p90 is set beside the quiet run's.
// Usage: bench_engine_latency [files (30)] [--poll-reference] [disk]
#include "bench/AgentCorpus.h"
#include "bench/DiskLoad.h"
#include "bench/Load.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineConfig.h"
#include "core/model/Log.h"
#include "core/model/VirekoPaths.h"
#include "core/queue/WorkQueue.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QHash>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

double median(std::vector<double> values)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double percentile90(std::vector<double> values)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * 9 / 10)];
}

bool waitFor(const std::atomic<double>& slot, double seconds)
{
    const double until = monotonicSeconds() + seconds;
    while (slot.load() == 0.0) {
        if (monotonicSeconds() > until) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

void pause(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Writes the bytes in one call and returns the time just before the close, or 0 on failure.
double writeAndClose(const std::string& path, const QByteArray& bytes)
{
    const int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) return 0;
    const bool whole = write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    const double closing = monotonicSeconds();
    close(fd);
    return whole ? closing : 0;
}

struct Phase {
    const char* name;
    std::vector<double> engine;       // close to the first snapshot holding the item
    std::vector<double> bare;         // close to the bare loop reading the event it watches for
    std::vector<double> bareArrival;  // renamed in: close to the bare loop seeing the name appear
    int lost = 0;
};

struct Run {
    Phase renamed{"renamed in from a folder outside", {}, {}, {}, 0};
    Phase inPlace{"written in place", {}, {}, {}, 0};
    long long imageBytes = 0;
    int snapshots = 0;
    bool failed = false;
    long long loadWritten = 0;  // bytes the disk load wrote during the run
};

// The file the disk load writes, at most 3 GiB of it at a time.
constexpr long long diskLoadLimit = 3ll << 30;

Run measure(int files, ThreadQueue::TimerWake timerWake, bool diskLoad = false)
{
    Run run;
    const QString root = bench::makeTemporaryFolder("vireko-bench-latency");
    if (root.isEmpty()) {
        std::perror("mkdtemp");
        run.failed = true;
        return run;
    }
    const QString slug = u"-home-dev-shop"_s;
    const QString session = bench::AgentCorpus::sessionID(1);
    const QString scratch = root + u"/scratch"_s;
    const QString pad = scratch + u'/' + slug + u'/' + session + u"/scratchpad"_s;
    const QString staging = root + u"/staging"_s;
    QDir().mkpath(pad);
    QDir().mkpath(staging);
    QDir().mkpath(root + u"/chrome"_s);
    // The engine reads a scratch root only when no one else may write to it.
    chmod(QFile::encodeName(scratch).constData(), 0700);

    // A session transcript, so that the session is known before its first scratchpad event.
    bench::AgentCorpus corpus(7);
    const double now = bench::unixNow();
    bench::writeWhole(
        root + u"/claude/projects/"_s + slug + u'/' + session + u".jsonl"_s,
        corpus.transcript({session, slug, u"/home/dev/shop"_s, false, now - 120, now - 1}, 200000));

    // Two phases of `files` images each, all distinct, 256 × 256 and about 24 KB.
    std::vector<QByteArray> images;
    for (int i = 0; i < 2 * files; ++i)
        images.push_back(corpus.image(256, 256, 24000));
    const auto nameOf = [](int i) { return QStringLiteral("shot-%1.png").arg(i, 3, 10, QChar(u'0')); };

    std::vector<std::atomic<double>> snapshotAt(images.size());
    std::vector<std::atomic<double>> closeSeenAt(images.size());
    std::vector<std::atomic<double>> arrivalSeenAt(images.size());
    QHash<QString, int> wanted;
    for (int i = 0; i < int(images.size()); ++i)
        wanted.insert(pad + u'/' + nameOf(i), i);

    EngineConfig config(VirekoPaths{root + u"/claude"_s, scratch, root + u"/support"_s, root + u"/chrome"_s},
                        30, {}, EngineConfig::maxItemsRange.upper);
    // As the application makes it (CoreEngine): at normal priority.
    auto queue = std::make_shared<ThreadQueue>("bench-engine", false, timerWake);
    auto engine = std::make_unique<Engine>(config, queue, [](std::function<void()> work) { work(); });
    std::atomic<int> snapshots{0};
    engine->setOnSnapshot([&](const Snapshot& snapshot) {
        const double at = monotonicSeconds();
        ++snapshots;
        for (const ShelfItem& item : snapshot.items) {
            if (!item.sourcePath) continue;
            const auto it = wanted.constFind(*item.sourcePath);
            if (it != wanted.constEnd() && snapshotAt[std::size_t(*it)] == 0.0)
                snapshotAt[std::size_t(*it)] = at;
        }
    });
    engine->start(true);
    queue->sync([] {});  // the initial pass has run and the watchers are set up
    std::unique_ptr<bench::DiskLoad> load;
    if (diskLoad) load = std::make_unique<bench::DiskLoad>(root + u"/unrelated.bin"_s, diskLoadLimit);

    // The bare loop: a thread blocked in read() on its own descriptor, watching the scratchpad folder and
    // the staging folder.
    const int bareFd = inotify_init1(IN_CLOEXEC);
    const int padWd =
        inotify_add_watch(bareFd, QFile::encodeName(pad).constData(), IN_CLOSE_WRITE | IN_MOVED_TO);
    const int stagingWd = inotify_add_watch(bareFd, QFile::encodeName(staging).constData(), IN_CLOSE_WRITE);
    std::atomic<bool> running{true};
    std::thread bare([&] {
        alignas(inotify_event) char buffer[64 * 1024];
        while (running) {
            const ssize_t length = read(bareFd, buffer, sizeof buffer);
            const double at = monotonicSeconds();
            for (ssize_t offset = 0; offset < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                offset += ssize_t(sizeof(inotify_event) + event->len);
                if (event->len == 0 || std::strncmp(event->name, "shot-", 5) != 0) continue;
                const std::size_t i = std::size_t(std::atoi(event->name + 5));
                if (i >= images.size()) continue;
                if ((event->mask & IN_CLOSE_WRITE) && (event->wd == padWd || event->wd == stagingWd) &&
                    closeSeenAt[i] == 0.0)
                    closeSeenAt[i] = at;
                if ((event->mask & IN_MOVED_TO) && event->wd == padWd && arrivalSeenAt[i] == 0.0)
                    arrivalSeenAt[i] = at;
            }
        }
    });

    // One file at a time, each after a quiet spell longer than the watcher's latency, so that its first event
    // goes out at once.
    Phase& renamed = run.renamed;
    Phase& inPlace = run.inPlace;
    pause(0.5);
    for (int i = 0; i < 2 * files; ++i) {
        const bool rename = i < files;
        Phase& phase = rename ? renamed : inPlace;
        const std::string target = QFile::encodeName(pad + u'/' + nameOf(i)).toStdString();
        double closing = 0;
        if (rename) {
            const std::string temporary = QFile::encodeName(staging + u'/' + nameOf(i)).toStdString();
            closing = writeAndClose(temporary, images[std::size_t(i)]);
            if (closing && ::rename(temporary.c_str(), target.c_str()) != 0) closing = 0;
        } else {
            closing = writeAndClose(target, images[std::size_t(i)]);
        }
        const std::size_t k = std::size_t(i);
        if (!closing || !waitFor(snapshotAt[k], 10.0) || !waitFor(closeSeenAt[k], 2.0) ||
            (rename && !waitFor(arrivalSeenAt[k], 2.0))) {
            ++phase.lost;
        } else {
            phase.engine.push_back(snapshotAt[k] - closing);
            phase.bare.push_back(closeSeenAt[k] - closing);
            if (rename) phase.bareArrival.push_back(arrivalSeenAt[k] - closing);
        }
        pause(0.35);
    }

    if (load) {
        run.failed = load->failed();
        run.loadWritten = load->stop();
    }
    engine->stop();
    engine.reset();
    running = false;
    inotify_rm_watch(bareFd, padWd);  // wakes the read with IN_IGNORED
    bare.join();
    close(bareFd);
    queue->stop();
    QDir(root).removeRecursively();
    run.imageBytes = images.front().size();
    run.snapshots = snapshots.load();
    return run;
}

// Close to snapshot less the fixed delays of each file's road, both ways of writing together.
std::vector<double> captureTimes(const Run& run)
{
    const double full = Engine::settleDelayBase + Engine::publishDelay;
    std::vector<double> times;
    for (double value : run.renamed.engine)
        times.push_back(value - full);
    for (double value : run.inPlace.engine)
        times.push_back(value - (value < full ? Engine::settleDelayBase : full));
    return times;
}

int diskRun(int files)
{
    const Run quiet = measure(files, ThreadQueue::TimerWake::timerfd);
    const Run loaded = measure(files, ThreadQueue::TimerWake::timerfd, true);
    if (quiet.failed || loaded.failed) return 1;
    const auto line = [](const char* what, const Run& run) {
        const std::vector<double> times = captureTimes(run);
        std::printf("  %-52s median %7.2f ms, p90 %7.2f ms (%zu files%s)\n", what, median(times) * 1e3,
                    percentile90(times) * 1e3, times.size(),
                    run.renamed.lost + run.inPlace.lost ? ", some lost" : "");
    };
    std::printf("engine: close of a scratchpad image to its snapshot, less the fixed delays\n");
    line("quiet disk", quiet);
    line("while unrelated data is written to the same disk", loaded);
    const double quietP90 = percentile90(captureTimes(quiet));
    const double loadedP90 = percentile90(captureTimes(loaded));
    std::printf(
        "capture p90 with %.1f GB written beside it: %.2f ms; reference, quiet disk, same run: %.2f ms; "
        "ratio %.2f (goal <= 1.2)\n",
        double(loaded.loadWritten) / 1e9, loadedP90 * 1e3, quietP90 * 1e3, loadedP90 / quietP90);
    return quiet.renamed.lost + quiet.inPlace.lost + loaded.renamed.lost + loaded.inPlace.lost ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    int files = 30;
    bool pollReference = false;
    bool disk = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--poll-reference") == 0)
            pollReference = true;
        else if (std::strcmp(argv[i], "disk") == 0)
            disk = true;
        else
            files = std::max(1, std::atoi(argv[i]));
    }
    // Each "added" line would measure the terminal.
    Log::setSink([](Log::Category, Log::Level, const QString&) {});
    if (disk) return diskRun(files);
    const Run quiet = measure(files, ThreadQueue::TimerWake::timerfd);
    Run loaded;
    int spinners = 0;
    double load = 0;
    {
        const bench::Spinners busy;
        spinners = busy.count();
        loaded = measure(files, ThreadQueue::TimerWake::timerfd);
        load = bench::loadAverage();
    }
    const Run pollTimeout = pollReference ? measure(files, ThreadQueue::TimerWake::pollTimeout) : Run{};
    if (quiet.failed || loaded.failed || pollTimeout.failed) return 1;

    // The fixed delays on each road (Engine.cpp). Renamed in, the file makes one event; the watcher sends it
    // at once (no-defer after a quiet spell), handle() finds the file under 0.3 s old and leaves it to
    // settle, the re-check 0.3 s later ingests it and schedules the publish, which runs 0.05 s after: 0.350
    // s. Written in place, the same holds when the write and the close are read in the same batch as the open
    // (the usual case: the queue thread wakes after they are done). When the open goes out alone, the rest
    // follows as a second batch 0.25 s after it, whose coalesced publish falls due at about 0.30 s, the time
    // of the re-check: if the re-check runs first, the item goes out with that publish (0.300 s), else 0.05 s
    // later (0.350 s). Such a snapshot is told by coming before 0.350 s, as the ingest itself takes ~10 ms.
    const double settle = Engine::settleDelayBase;
    const double full = Engine::settleDelayBase + Engine::publishDelay;
    const auto row = [](const char* what, const std::vector<double>& values) {
        std::printf("  %-46s %8.2f %8.2f\n", what, median(values) * 1e3, percentile90(values) * 1e3);
    };
    const auto less = [](std::vector<double> values, double fixed) {
        for (double& value : values)
            value -= fixed;
        return values;
    };
    const auto inPlaceLess = [&](const Phase& inPlace, int* early) {
        std::vector<double> values;
        for (double value : inPlace.engine) {
            if (early) *early += value < full ? 1 : 0;
            values.push_back(value - (value < full ? settle : full));
        }
        return values;
    };
    // Both ways of writing together, less their fixed delays: the capture's own time.
    const auto capture = [&](const Run& run) {
        std::vector<double> all = less(run.renamed.engine, full);
        const std::vector<double> inPlace = inPlaceLess(run.inPlace, nullptr);
        all.insert(all.end(), inPlace.begin(), inPlace.end());
        return all;
    };
    const auto bare = [](const Run& run) {
        std::vector<double> all = run.renamed.bare;
        all.insert(all.end(), run.inPlace.bare.begin(), run.inPlace.bare.end());
        return all;
    };

    const auto report = [&](const char* title, const Run& run) {
        const Phase& renamed = run.renamed;
        const Phase& inPlace = run.inPlace;
        std::printf(
            "\n== %s\nengine: one scratchpad image at a time, 256 x 256 PNG of %lld bytes, %d files per way "
            "of writing, %d snapshots in all\n",
            title, run.imageBytes, files, run.snapshots);
        std::printf("times from the close of the file in ms: median, p90\n");
        std::printf("\n%s (%zu files%s):\n", renamed.name, renamed.engine.size(),
                    renamed.lost ? ", some lost" : "");
        row("engine, close to the snapshot", renamed.engine);
        row("engine minus fixed delays of 0.350 s", less(renamed.engine, full));
        row("bare inotify, IN_CLOSE_WRITE (staging folder)", renamed.bare);
        row("bare inotify, IN_MOVED_TO (scratchpad)", renamed.bareArrival);
        std::printf(
            "  (fixed: the settle wait %.3f s, as the file is under 0.3 s old when its event is handled, "
            "and the publish coalescing %.3f s)\n",
            settle, Engine::publishDelay);

        int early = 0;
        const std::vector<double> inPlaceValues = inPlaceLess(inPlace, &early);
        std::printf("\n%s (%zu files%s):\n", inPlace.name, inPlace.engine.size(),
                    inPlace.lost ? ", some lost" : "");
        row("engine, close to the snapshot", inPlace.engine);
        row("engine minus fixed delays", inPlaceValues);
        row("bare inotify, IN_CLOSE_WRITE (scratchpad)", inPlace.bare);
        std::printf(
            "  (fixed: 0.350 s for %zu files whose events came in one batch; 0.300 s for %d whose open "
            "went out alone and whose publish joined the one of the second batch)\n",
            inPlace.engine.size() - std::size_t(early), early);
    };
    report("quiet", quiet);
    std::printf("\n(loaded: %d spinners at nice 0 on %u processors, load average %.1f at the end)", spinners,
                std::thread::hardware_concurrency(), load);
    report("loaded", loaded);
    if (pollReference) report("queue timers on the poll timeout, quiet", pollTimeout);

    // The figures: capture time less the fixed delays, next to the bare loop of the same run.
    std::printf("\n");
    bool met = true;
    for (const auto& [name, run] : {std::pair<const char*, const Run*>{"quiet", &quiet},
                                    std::pair<const char*, const Run*>{"loaded", &loaded}}) {
        const std::vector<double> values = capture(*run);
        const bool ok = median(values) <= 0.008 && percentile90(values) <= 0.025 &&
                        !run->renamed.lost && !run->inPlace.lost;
        met = met && ok;
        std::printf(
            "capture %-6s: median %.2f ms, p90 %.2f ms (less fixed delays); reference bare inotify median "
            "%.2f ms, p90 %.2f ms; goal median <= 8 ms, p90 <= 25 ms: %s\n",
            name, median(values) * 1e3, percentile90(values) * 1e3, median(bare(*run)) * 1e3,
            percentile90(bare(*run)) * 1e3, ok ? "met" : "NOT met");
    }
    const int lost = quiet.renamed.lost + quiet.inPlace.lost + loaded.renamed.lost + loaded.inPlace.lost +
                     pollTimeout.renamed.lost + pollTimeout.inPlace.lost;
    return lost || !met ? 1 : 0;
}
