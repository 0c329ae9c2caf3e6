// A burst of images written into one scratchpad while the engine watches: the time from the first write
// until every file is an item in the store (none missed), and until every thumbnail is made, next to a bare
// inotify loop that only sees the same files closed, in the same run; once on a quiet machine and once
// beside twice the processors of busy spinners started by the benchmark. The engine's memory is its peak
// above what the benchmark held before the engine started (the images it writes).
// Usage: bench_engine_burst [files (20000)]
#include "bench/AgentCorpus.h"
#include "bench/Load.h"
#include "bench/Process.h"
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
#include <QFile>
#include <atomic>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

constexpr double captureLimit = 120.0;

bool writeAndClose(const std::string& path, const QByteArray& bytes)
{
    const int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool whole = write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return close(fd) == 0 && whole;
}

// Writes every image into `folder` and answers when the last write returned.
double writeAll(const QString& folder, const std::vector<QByteArray>& images, const char* prefix)
{
    const std::string base = QFile::encodeName(folder).toStdString() + "/" + prefix;
    for (std::size_t i = 0; i < images.size(); ++i)
        if (!writeAndClose(base + std::to_string(i) + ".png", images[i])) return -1;
    return monotonicSeconds();
}

struct Burst {
    double bare = 0;      // the bare loop saw every close, seconds after the first write
    double captured = 0;  // every file stored; 0 when not within the limit
    double thumbnailed = 0;
    qint64 stored = 0;
    qint64 thumbs = 0;
    double peakMiB = 0;
    double baseMiB = 0;
};

Burst burst(const std::vector<QByteArray>& images, bool waitForThumbnails)
{
    Burst result;
    const int count = int(images.size());
    const QString root = bench::makeTemporaryFolder("vireko-bench-burst");
    if (root.isEmpty()) return result;
    const QString scratch = root + u"/scratch"_s;
    const QString session = bench::AgentCorpus::sessionID(7);
    const QString slug = bench::AgentCorpus::slugOf(u"/home/dev/project"_s);
    const QString pad = scratch + u'/' + slug + u'/' + session + u"/scratchpad"_s;
    const QString barePad = root + u"/bare"_s;
    QDir().mkpath(pad);
    QDir().mkpath(barePad);
    QDir().mkpath(root + u"/claude/projects"_s);
    ::chmod(QFile::encodeName(scratch).constData(), 0700);

    // The reference: the same files written into a folder that a bare inotify loop watches for closes.
    {
        const int fd = inotify_init1(IN_CLOEXEC);
        inotify_add_watch(fd, QFile::encodeName(barePad).constData(), IN_CLOSE_WRITE);
        std::atomic<int> seen{0};
        std::atomic<double> last{0};
        std::thread loop([&] {
            alignas(inotify_event) char buffer[65536];
            while (seen.load() < count) {
                const ssize_t n = read(fd, buffer, sizeof buffer);
                if (n <= 0) break;
                for (ssize_t at = 0; at < n;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    if (event->mask & IN_Q_OVERFLOW) std::printf("  bare loop: events overflowed\n");
                    if (event->mask & IN_CLOSE_WRITE) ++seen;
                    at += ssize_t(sizeof(inotify_event) + event->len);
                }
            }
            last = monotonicSeconds();
        });
        const double start = monotonicSeconds();
        const double written = writeAll(barePad, images, "shot-");
        loop.join();
        close(fd);
        result.bare = last.load() - start;
        std::printf(
            "  reference: written in %.3f s; a bare inotify loop saw %d of %d closes %.3f s after the first "
            "write\n",
            written - start, seen.load(), count, result.bare);
    }

    result.baseMiB = bench::statusMiB("VmRSS:");
    EngineConfig config(VirekoPaths{root + u"/claude"_s, scratch, root + u"/support"_s, root + u"/chrome"_s},
                        30, {}, EngineConfig::maxItemsDefault);
    // As the application makes it (CoreEngine): at normal priority.
    auto queue = std::make_shared<ThreadQueue>("bench-engine", false);
    auto engine = std::make_unique<Engine>(config, queue, [](std::function<void()> work) { work(); });
    engine->thumbnailHelper = QStringLiteral(VIREKO_THUMBNAIL_HELPER);
    std::atomic<int> snapshots{0};
    engine->setOnSnapshot([&](const Snapshot&) { ++snapshots; });
    engine->start(true);
    queue->sync([] {});

    const double start = monotonicSeconds();
    const double written = writeAll(pad, images, "shot-");
    while (monotonicSeconds() - start < captureLimit) {
        engine->inspect([&](const Store& store, const Ingest&) { result.stored = store.items().size(); });
        if (result.stored >= count) {
            result.captured = monotonicSeconds() - start;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (waitForThumbnails) {
        engine->waitForThumbnails();
        result.thumbnailed = monotonicSeconds() - start;
    }
    engine->inspect([&](const Store& store, const Ingest&) {
        result.stored = store.items().size();
        for (const ShelfItem& item : store.items())
            result.thumbs += QFile::exists(store.thumbURL(item.id).toLocalFile()) ? 1 : 0;
    });
    result.peakMiB = bench::statusMiB("VmHWM:");
    std::printf(
        "  engine: written in %.3f s; fully captured %s%.3f s after the first write (%lld of %d stored, "
        "%lld missed, %d snapshots)\n",
        written - start, result.captured ? "" : "not within the limit, ",
        result.captured ? result.captured : monotonicSeconds() - start, (long long)result.stored, count,
        (long long)(count - result.stored), snapshots.load());
    if (waitForThumbnails)
        std::printf("  every thumbnail made %.3f s after the first write (%lld thumbnails, %d helpers)\n",
                    result.thumbnailed, (long long)result.thumbs, engine->thumbnailWorkers);
    else
        std::printf("  %lld thumbnails made by then (the rest not waited for)\n", (long long)result.thumbs);
    std::printf("  peak resident memory (VmHWM): %.1f MiB, %.1f MiB above the %.1f MiB before the engine\n",
                result.peakMiB, result.peakMiB - result.baseMiB, result.baseMiB);
    engine->stop();
    engine.reset();
    queue->stop();
    QDir(root).removeRecursively();
    return result;
}

// One burst in this process, afresh: its lines, and its figure against its goal.
int runBurst(int count, bool loaded)
{
    bench::AgentCorpus corpus(20250602);
    std::vector<QByteArray> images;
    qint64 bytes = 0;
    for (int i = 0; i < count; ++i) {
        images.push_back(corpus.image(48 + i % 64, 48 + i % 32, 1500 + i % 3000));
        bytes += images.back().size();
    }
    Log::setSink([](Log::Category, Log::Level, const QString&) {});
    // The spinners start once the images are made, so that making them does not wait for the load.
    std::optional<bench::Spinners> busy;
    if (loaded) {
        busy.emplace();
        std::printf("(loaded: %d spinners at nice 0 on %u processors)\n", busy->count(),
                    std::thread::hardware_concurrency());
    }
    const char* name = loaded ? "loaded" : "quiet";
    std::printf("%s: %d PNG images, %.1f MB, into one scratchpad\n", name, count, double(bytes) / 1e6);
    // Quiet, every thumbnail is waited for; loaded, only the capture.
    const Burst run = burst(images, !loaded);
    const double goal = loaded ? 30.0 : 8.0;
    const bool ok = run.captured > 0 && run.captured <= goal;
    const double memory = run.peakMiB - run.baseMiB;
    const bool lean = memory * 1048576 <= 150e6;
    std::printf(
        "burst %-6s: every file stored %.2f s after the first write; reference bare inotify %.2f s; goal <= "
        "%.0f s: %s; engine peak %.1f MiB above the images held, goal <= 150 MB: %s\n",
        name, run.captured, run.bare, goal, ok ? "met" : "NOT met", memory, lean ? "met" : "NOT met");
    if (loaded) std::printf("(load average %.1f at the end)\n", bench::loadAverage());
    return run.stored == count && ok && lean ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--burst") == 0)
        return runBurst(std::max(1, std::atoi(argv[2])), std::strcmp(argv[3], "loaded") == 0);
    const std::string count = argc > 1 ? std::to_string(std::max(1, std::atoi(argv[1]))) : "20000";
    // Each burst in a process of its own, so that its peak memory is its own.
    const bool quiet = bench::runChild(argv[0], {"--burst", count, "quiet"});
    std::printf("\n");
    const bool loaded = bench::runChild(argv[0], {"--burst", count, "loaded"});
    return quiet && loaded ? 0 : 1;
}
