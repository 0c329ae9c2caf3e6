// The capture engine's initial pass over a generated agent home (320 sessions, 2 GiB of transcripts, 3,000
// scratchpad images, half of them recent): its time and peak resident memory on a first start and on a
// restart over the store the first one left, next to the bare work on the same images (read, SHA-256, copy,
// thumbnail) in the same run; and the first start over a home of a quarter of the transcript bytes and the
// images, in the same sessions (so that the recent transcripts, which the pass reads, are a quarter too),
// for how the time to the first snapshot grows with the work. Both first starts run three times over empty
// stores, the homes taking turns, for their medians. Each measured part runs in a process of its own.
// With "disk" among the arguments, the first start is measured three times on empty stores of their own
// instead: right after the home was generated (its data still being written out), on a settled disk (the
// reference), and while another thread writes gigabytes of unrelated data to the same file system.
// Usage: bench_engine_initial_pass [total transcript MiB (2048)] [scratchpad images (3000)]
//                                  [thumbnail helpers (0: the engine's default)] [sessions (320)] [disk]
#include "bench/AgentCorpus.h"
#include "bench/DiskLoad.h"
#include "bench/Process.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineConfig.h"
#include "core/engine/ImageProbe.h"
#include "core/model/Log.h"
#include "core/model/VirekoPaths.h"
#include "core/queue/WorkQueue.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <algorithm>
#include <string>
#include <thread>
#include <vector>
#include <vips/vips8>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

constexpr int defaultSessions = 320;
constexpr int projectCount = 12;
constexpr double recentWindow = 600.0;

// The layout below the temporary root, shared by the generator and the measured processes.
struct Layout {
    QString root;
    QString store;  // the engine's store; "support" below the root when empty
    QString claudeHome() const { return root + u"/claude"_s; }
    QString projects() const { return root + u"/claude/projects"_s; }
    QString scratch() const { return root + u"/scratch"_s; }
    QString support() const { return store.isEmpty() ? root + u"/support"_s : store; }
    QString chrome() const { return root + u"/chrome"_s; }
    QString reference() const { return root + u"/reference"_s; }
};

double seconds(double since)
{
    return monotonicSeconds() - since;
}

// ---- The generated home

struct Generated {
    qint64 transcripts = 0;
    qint64 transcriptBytes = 0;
    qint64 recentTranscripts = 0;
    qint64 recentBytes = 0;
    qint64 images = 0;
    qint64 imageBytes = 0;
    qint64 recentImages = 0;
    qint64 transcriptImages = 0;
};

bool generate(const Layout& layout, qint64 totalBytes, int imageCount, int sessionCount, Generated& out)
{
    bench::AgentCorpus corpus(20250601);
    auto& random = corpus.random();

    // Session sizes spread on a log scale over a factor of 400, scaled to the total.
    std::vector<double> weights;
    for (int i = 0; i < sessionCount; ++i)
        weights.push_back(corpus.logUniform(1.0, 400.0));
    double weightSum = 0;
    for (double w : weights)
        weightSum += w;

    struct Planned {
        QString slug;
        QString id;
        double modified;  // Unix seconds, set once everything is written
        std::vector<QString> files;
    };
    std::vector<Planned> sessions;
    std::vector<std::pair<QString, double>> stamps;  // every generated file and its modification time
    const double now = bench::unixNow();
    for (int i = 0; i < sessionCount; ++i) {
        const QString cwd = u"/home/dev/project-%1"_s.arg(i % projectCount);
        Planned planned{
            bench::AgentCorpus::slugOf(cwd), bench::AgentCorpus::sessionID(std::uint64_t(i)), 0, {}};
        // One session in ten was active within the last five minutes; the others within three weeks.
        const bool recent = i % 10 == 3;
        planned.modified = recent ? now - corpus.uniform(5, 300) : now - corpus.uniform(3600, 21 * 86400.0);
        const double started = planned.modified - corpus.uniform(600, 6 * 3600.0);
        const qint64 bytes = qint64(double(totalBytes) * weights[std::size_t(i)] / weightSum);
        // A quarter of the sessions ran sub-agents, which hold a quarter of their bytes.
        const int agents = i % 4 == 1 ? 1 + int(random() % 3) : 0;
        const qint64 mainBytes = agents ? bytes * 3 / 4 : bytes;
        const QString folder = layout.projects() + u'/' + planned.slug;
        const QString main = folder + u'/' + planned.id + u".jsonl"_s;
        const QByteArray content =
            corpus.transcript({planned.id, planned.slug, cwd, false, started, planned.modified}, mainBytes);
        if (!bench::writeWhole(main, content)) return false;
        planned.files.push_back(main);
        out.transcriptBytes += content.size();
        if (recent) out.recentBytes += content.size();
        for (int a = 0; a < agents; ++a) {
            const QString path =
                folder + u'/' + planned.id + u"/subagents/agent-"_s + QString::number(a) + u".jsonl"_s;
            const QByteArray agent =
                corpus.transcript({planned.id, planned.slug, cwd, true, started, planned.modified},
                                  (bytes - mainBytes) / agents);
            if (!bench::writeWhole(path, agent)) return false;
            planned.files.push_back(path);
            out.transcriptBytes += agent.size();
            if (recent) out.recentBytes += agent.size();
        }
        out.transcripts += qint64(planned.files.size());
        if (recent) out.recentTranscripts += qint64(planned.files.size());
        for (const QString& file : planned.files)
            stamps.emplace_back(file, planned.modified);
        sessions.push_back(std::move(planned));
    }
    out.transcriptImages = corpus.transcriptImages();

    // Scratchpad images, more of them in the bigger sessions; odd ones recent, even ones from the last week.
    if (!QDir().mkpath(layout.scratch()) || chmod(QFile::encodeName(layout.scratch()).constData(), 0700) != 0)
        return false;
    std::vector<double> share;
    for (double w : weights)
        share.push_back(std::sqrt(w));
    std::discrete_distribution<int> pick(share.begin(), share.end());
    for (int j = 0; j < imageCount; ++j) {
        const Planned& session = sessions[std::size_t(pick(random))];
        const int width = int(corpus.logUniform(64, 1400));
        const int height = std::max(64, int(width * corpus.uniform(0.5, 1.2)));
        const qint64 bytes = qint64(corpus.logUniform(2e3, 400e3));
        const QByteArray png = corpus.image(width, height, bytes);
        const QString path = layout.scratch() + u'/' + session.slug + u'/' + session.id + u"/scratchpad/"_s +
                             (j % 3 ? u"shot-"_s : u"chart-"_s) + QString::number(j) + u".png"_s;
        if (!bench::writeWhole(path, png)) return false;
        const bool recent = j % 2 == 1;
        stamps.emplace_back(path, recent ? now - corpus.uniform(1, recentWindow - 10)
                                         : now - corpus.uniform(700, 7 * 86400.0));
        out.images += 1;
        out.imageBytes += png.size();
        out.recentImages += recent ? 1 : 0;
    }
    if (!QDir().mkpath(layout.chrome())) return false;

    // The modification times go on last, counted from now, so that "recent" still holds when the pass runs.
    const double shift = bench::unixNow() - now;
    for (const auto& [path, modified] : stamps)
        if (!bench::setModified(path, modified + shift)) return false;
    return true;
}

// ---- Measured processes

EngineConfig configFor(const Layout& layout)
{
    return EngineConfig(VirekoPaths{layout.claudeHome(), layout.scratch(), layout.support(), layout.chrome()},
                        30, {}, EngineConfig::maxItemsDefault);
}

// Each pass prints its figures; the disk runs also write them here for the summary.
struct PassFigures {
    double firstSnapshot = 0;
    double thumbnailed = 0;
    long long loadWritten = 0;
};

int runPass(const Layout& layout, const char* label, int helpers, bool diskLoad = false,
            const char* figures = nullptr)
{
    const double hwmAtEntry = bench::statusMiB("VmHWM:");
    std::unique_ptr<bench::DiskLoad> unrelated;
    if (diskLoad) unrelated = std::make_unique<bench::DiskLoad>(layout.root + u"/unrelated.bin"_s, 3ll << 30);
    auto queue = std::make_shared<ThreadQueue>("bench-engine");
    const double loadStart = monotonicSeconds();
    auto engine =
        std::make_unique<Engine>(configFor(layout), queue, [](std::function<void()> work) { work(); });
    const double load = seconds(loadStart);
    engine->thumbnailHelper = QStringLiteral(VIREKO_THUMBNAIL_HELPER);
    if (helpers > 0) engine->thumbnailWorkers = helpers;
    // Thousands of "added" lines would measure the terminal.
    Log::setSink([](Log::Category, Log::Level, const QString&) {});

    std::atomic<double> firstAt{0};
    qint64 firstItems = 0;
    int snapshots = 0;
    engine->setOnSnapshot([&](const Snapshot& snapshot) {
        if (++snapshots == 1) {
            firstItems = snapshot.items.size();
            firstAt = monotonicSeconds();
        }
    });
    const double hwmBefore = bench::statusMiB("VmHWM:");
    const double rssBefore = bench::statusMiB("VmRSS:");
    const double start = monotonicSeconds();
    engine->start(false);
    queue->sync([] {});
    const double idle = seconds(start);
    engine->waitForThumbnails();
    const double thumbnailed = seconds(start);
    const int used = engine->thumbnailWorkers;
    const double hwmAfter = bench::statusMiB("VmHWM:");
    qint64 thumbs = 0;

    qint64 items = 0, fromScratch = 0, fromTranscripts = 0, sessions = 0, prompts = 0, offsets = 0,
           titleReads = 0;
    engine->inspect([&](const Store& store, const Ingest&) {
        titleReads = engine->titleTailReads();
        items = store.items().size();
        for (const ShelfItem& item : store.items()) {
            fromScratch += item.sourceKinds.contains(Source::scratchpad) ? 1 : 0;
            fromTranscripts += item.sourceKinds.contains(Source::transcript) ? 1 : 0;
        }
        for (const ShelfItem& item : store.items())
            thumbs += QFile::exists(store.thumbURL(item.id).toLocalFile()) ? 1 : 0;
        sessions = store.sessions().size();
        prompts = store.prompts().size();
        offsets = store.offsets().size();
    });
    const double stopStart = monotonicSeconds();
    engine->stop();
    const double stop = seconds(stopStart);
    engine.reset();
    PassFigures passFigures{firstAt.load() ? firstAt.load() - start : -1.0, thumbnailed, 0};
    if (unrelated) {
        if (unrelated->failed()) return 1;
        passFigures.loadWritten = unrelated->stop();
    }
    if (figures) {
        FILE* out = std::fopen(figures, "w");
        if (!out) return 1;
        std::fprintf(out, "%f %f %lld\n", passFigures.firstSnapshot, passFigures.thumbnailed,
                     passFigures.loadWritten);
        std::fclose(out);
    }

    // The figures for the summary, beside the generated home.
    if (QFile figures(layout.root + u"/figures-"_s + QString::fromUtf8(label).left(5) + u".txt"_s);
        figures.open(QIODevice::WriteOnly))
        figures.write(QByteArray::number(firstAt.load() ? firstAt.load() - start : -1.0) + ' ' +
                      QByteArray::number(hwmAfter));
    std::printf("%s:\n", label);
    std::printf("  store load (engine made):          %8.3f s\n", load);
    std::printf("  start(false) to the first snapshot: %7.3f s  (%lld items in it, %d snapshot%s)\n",
                firstAt.load() ? firstAt.load() - start : -1.0, (long long)firstItems, snapshots,
                snapshots == 1 ? "" : "s");
    std::printf("  start(false) to the queue idle:    %8.3f s\n", idle);
    std::printf("  start(false) to every thumbnail made: %5.3f s  (%lld thumbnails stored, %d helper%s)\n",
                thumbnailed, (long long)thumbs, used, used == 1 ? "" : "s");
    std::printf("  stop (store written):              %8.3f s\n", stop);
    std::printf(
        "  store: %lld items (%lld from scratchpads, %lld from transcripts), %lld sessions, %lld prompts, "
        "%lld read offsets; %lld title reads\n",
        (long long)items, (long long)fromScratch, (long long)fromTranscripts, (long long)sessions,
        (long long)prompts, (long long)offsets, (long long)titleReads);
    std::printf(
        "  peak resident memory (VmHWM): %.1f MiB at entry, %.1f MiB with the store loaded (VmRSS %.1f), "
        "%.1f MiB after the pass (+%.1f MiB), %.1f MiB after stop\n",
        hwmAtEntry, hwmBefore, rssBefore, hwmAfter, hwmAfter - hwmBefore, bench::statusMiB("VmHWM:"));
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    std::printf("  peak resident memory of one thumbnail helper: %.1f MiB (the largest)\n",
                double(children.ru_maxrss) / 1024);
    return 0;
}

// The work no engine can skip for each image: read it, hash it, copy it, decode it to a 360 px thumbnail and
// write that as a JPEG, with libvips set up as the core sets it up (one thread, no operation cache).
int runReference(const Layout& layout, const char* self)
{
    if (VIPS_INIT(self) != 0) return 1;
    vips_cache_set_max(0);
    vips_concurrency_set(1);
    QDir().mkpath(layout.reference());
    QStringList paths;
    QDirIterator it(layout.scratch(), {u"*.png"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(it.next());
    const double start = monotonicSeconds();
    qint64 bytes = 0;
    int n = 0;
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return 1;
        const QByteArray data = file.readAll();
        bytes += data.size();
        const QByteArray key = QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
        const QString base = layout.reference() + u'/' + QString::fromLatin1(key);
        if (!bench::writeWhole(base + u".png"_s, data)) return 1;
        VipsBlob* blob = vips_blob_new(nullptr, data.constData(), size_t(data.size()));
        try {
            vips::VImage thumb = vips::VImage::thumbnail_buffer(
                blob, 360, vips::VImage::option()->set("height", 360)->set("size", VIPS_SIZE_DOWN));
            thumb.write_to_file(QFile::encodeName(base + u".jpg"_s).constData(),
                                vips::VImage::option()->set("Q", 80)->set("strip", true));
            vips_area_unref(VIPS_AREA(blob));
        } catch (const vips::VError&) {
            vips_area_unref(VIPS_AREA(blob));
            return 1;
        }
        ++n;
    }
    const double work = seconds(start);
    std::printf("reference, bare work on the same %d scratchpad images (%.1f MB): %.3f s, %.2f ms an image\n",
                n, double(bytes) / 1e6, work, work * 1e3 / std::max(n, 1));
    std::printf("  peak resident memory (VmHWM): %.1f MiB\n", bench::statusMiB("VmHWM:"));
    vips_shutdown();
    return 0;
}

// The other way of making the stored thumbnails: threads of this one process, libvips' vector code off (as
// the core runs it in process), as many threads as the engine starts helpers.
int runThreadReference(const Layout& layout)
{
    QStringList paths;
    QDirIterator it(layout.scratch(), {u"*.png"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(it.next());
    const QString out = layout.root + u"/thread-thumbs"_s;
    QDir().mkpath(out);
    const int threads = ThumbnailWorkers::defaultWorkers();
    std::atomic<int> next{0}, made{0};
    const double start = monotonicSeconds();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (int i = next++; i < paths.size(); i = next++) {
                const auto source = ImageProbe::sourceAt(paths[i]);
                if (source &&
                    ImageProbe::writeThumbnail(*source, out + u'/' + QString::number(i) + u".jpg"_s))
                    ++made;
            }
        });
    for (std::thread& thread : pool)
        thread.join();
    std::printf(
        "reference, the same thumbnails on %d threads in one process (vector code off): %.3f s "
        "(%d made)\n",
        threads, seconds(start), made.load());
    std::printf("  peak resident memory (VmHWM): %.1f MiB\n", bench::statusMiB("VmHWM:"));
    return 0;
}

}  // namespace

std::optional<PassFigures> readFigures(const std::string& path)
{
    PassFigures f;
    FILE* in = std::fopen(path.c_str(), "r");
    if (!in) return std::nullopt;
    const bool read = std::fscanf(in, "%lf %lf %lld", &f.firstSnapshot, &f.thumbnailed, &f.loadWritten) == 3;
    std::fclose(in);
    if (!read) return std::nullopt;
    return f;
}

// The three first starts of the disk mode, each on an empty store of its own, and their summary.
int diskRuns(const char* self, const Layout& layout, const std::string& helpers)
{
    const std::string root = QFile::encodeName(layout.root).toStdString();
    struct Pass {
        const char* label;
        const char* store;
        bool load;
        bool settleFirst;
    };
    const Pass passes[] = {
        {"first start right after the home was generated", "store-fresh", false, false},
        {"reference: first start on a settled disk", "store-settled", false, true},
        {"first start while unrelated data is written to the same disk", "store-loaded", true, false},
    };
    std::vector<PassFigures> figures;
    for (const Pass& pass : passes) {
        if (pass.settleFirst) {
            // Everything generated goes to the disk before this pass, as for a home written long before.
            const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0 || ::syncfs(fd) != 0) return 1;
            ::close(fd);
        }
        const std::string store = root + "/" + pass.store;
        const std::string out = root + "/" + pass.store + ".figures";
        if (!bench::runChild(self, {"--pass", root, pass.label, helpers, store, pass.load ? "1" : "0", out})) {
            std::fprintf(stderr, "%s failed\n", pass.label);
            return 1;
        }
        const auto read = readFigures(out);
        if (!read) return 1;
        figures.push_back(*read);
        // Only the last pass's copies are needed no more: each store is dropped once measured.
        QDir(QString::fromStdString(store)).removeRecursively();
        std::printf("\n");
    }
    const PassFigures& settled = figures[1];
    for (const std::size_t i : {std::size_t(0), std::size_t(2)}) {
        std::printf(
            "%s%s: first snapshot %.3f s, every thumbnail %.3f s; reference, settled disk, same run: %.3f s, "
            "%.3f s; ratios %.2f and %.2f (goal <= 1.2)\n",
            passes[i].label,
            figures[i].loadWritten ? qPrintable(u" (%1 GB written beside it)"_s.arg(
                                         double(figures[i].loadWritten) / 1e9, 0, 'f', 1))
                                   : "",
            figures[i].firstSnapshot, figures[i].thumbnailed, settled.firstSnapshot, settled.thumbnailed,
            figures[i].firstSnapshot / settled.firstSnapshot, figures[i].thumbnailed / settled.thumbnailed);
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--pass") == 0)
        return runPass({QString::fromLocal8Bit(argv[2]), {}}, argv[3], std::atoi(argv[4]));
    if (argc == 8 && std::strcmp(argv[1], "--pass") == 0)
        return runPass({QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[5])}, argv[3],
                       std::atoi(argv[4]), std::strcmp(argv[6], "1") == 0, argv[7]);
    if (argc == 3 && std::strcmp(argv[1], "--threads") == 0)
        return runThreadReference({QString::fromLocal8Bit(argv[2]), {}});
    if (argc == 3 && std::strcmp(argv[1], "--reference") == 0)
        return runReference({QString::fromLocal8Bit(argv[2]), {}}, argv[0]);

    const qint64 totalBytes = (argc > 1 ? std::max(1ll, std::atoll(argv[1])) : 2048ll) << 20;
    const int imageCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3000;
    const std::string helpers = argc > 3 ? argv[3] : "0";
    bool disk = false;
    for (int i = 4; i < argc; ++i) disk = disk || std::strcmp(argv[i], "disk") == 0;
    const int sessionCount =
        argc > 4 && std::strcmp(argv[4], "disk") != 0 ? std::max(4, std::atoi(argv[4])) : defaultSessions;

    const Layout layout{bench::makeTemporaryFolder("vireko-bench-pass"), {}};
    const Layout quarter{bench::makeTemporaryFolder("vireko-bench-quarter"), {}};
    if (layout.root.isEmpty() || quarter.root.isEmpty()) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string root = QFile::encodeName(layout.root).toStdString();
    const std::string quarterRoot = QFile::encodeName(quarter.root).toStdString();
    const auto figures = [](const Layout& at, const char* label) {
        QFile file(at.root + u"/figures-"_s + QString::fromUtf8(label).left(5) + u".txt"_s);
        const QList<QByteArray> values =
            file.open(QIODevice::ReadOnly) ? file.readAll().split(' ') : QList<QByteArray>{};
        return values.size() == 2 ? std::pair{values[0].toDouble(), values[1].toDouble()} : std::pair{-1.0, -1.0};
    };

    const double generationStart = monotonicSeconds();
    Generated made;
    Generated quarterMade;
    const bool generated = generate(layout, totalBytes, imageCount, sessionCount, made) &&
                           generate(quarter, totalBytes / 4, imageCount / 4, sessionCount, quarterMade);
    const double generation = seconds(generationStart);
    int failed = 0;
    if (!generated) {
        std::fprintf(stderr, "cannot write the agent home below %s\n", root.c_str());
        failed = 1;
    } else {
        const auto describe = [&](const char* name, const Generated& home) {
            std::printf(
                "%s: %d sessions, %lld transcripts, %.1f MB (%lld transcripts of %.1f MB modified within %.0f s), "
                "%lld images read back in them; %lld scratchpad images, %.1f MB, %lld of them recent\n",
                name, sessionCount, (long long)home.transcripts, double(home.transcriptBytes) / 1e6,
                (long long)home.recentTranscripts, double(home.recentBytes) / 1e6, recentWindow,
                (long long)home.transcriptImages, (long long)home.images, double(home.imageBytes) / 1e6,
                (long long)home.recentImages);
        };
        describe("agent home", made);
        describe("quarter home", quarterMade);
        std::printf("generated in %.1f s below %s\n\n", generation, root.c_str());
        if (disk) {
            failed = diskRuns(argv[0], layout, helpers);
        }
        // The quiet runs start on a settled disk, as over a home written long before (what the previous
        // start stored written out too); the disk runs measure a first start while the generated data is
        // still being written out.
        const auto settle = [&] {
            const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0 || ::syncfs(fd) != 0) failed = 1;
            if (fd >= 0) ::close(fd);
        };
        // The first starts three times each, the homes taking turns, each over an empty store: the figures
        // are their medians, as one pass of a fraction of a second swings with the machine.
        constexpr int firstStarts = 3;
        std::vector<double> firsts, smalls, peaks, smallPeaks;
        for (int i = 0; i < firstStarts && !disk && !failed; ++i) {
            for (const Layout* home : {&layout, &quarter}) {
                const bool whole = home == &layout;
                const char* label = whole ? "first start, empty store" : "quarter home, first start";
                QDir(home->support()).removeRecursively();
                settle();
                if (failed) break;
                if (!bench::runChild(argv[0], {"--pass", whole ? root : quarterRoot, label, helpers})) {
                    std::fprintf(stderr, "%s failed\n", label);
                    failed = 1;
                    break;
                }
                std::printf("\n");
                const auto [first, peak] = figures(*home, label);
                (whole ? firsts : smalls).push_back(first);
                (whole ? peaks : smallPeaks).push_back(peak);
            }
        }
        const struct {
            const char* label;
            std::vector<std::string> arguments;
        } runs[] = {
            {"restart over the stored state", {"--pass", root, "restart over the stored state", helpers}},
            {"reference", {"--reference", root}},
            {"thread reference", {"--threads", root}},
        };
        for (const auto& run : runs) {
            if (disk || failed) break;
            if (!bench::runChild(argv[0], run.arguments)) {
                std::fprintf(stderr, "%s failed\n", run.label);
                failed = 1;
                break;
            }
            std::printf("\n");
        }
        // The disk runs print their own summary; the quarter home is not made for them.
        if (!failed && !disk) {
            const auto median = [](std::vector<double> values) {
                std::sort(values.begin(), values.end());
                return values[values.size() / 2];
            };
            const auto list = [](const std::vector<double>& values) {
                std::string out;
                for (double v : values)
                    out += (out.empty() ? "" : ", ") + std::to_string(v).substr(0, 5);
                return out;
            };
            const double first = median(firsts);
            const double small = median(smalls);
            const double peak = *std::max_element(peaks.begin(), peaks.end());
            const double smallPeak = *std::max_element(smallPeaks.begin(), smallPeaks.end());
            const double ratio = small > 0 ? first / small : 0;
            std::printf(
                "first snapshot, first start: %.3f s (median of %s s); reference the quarter home in the same run "
                "%.3f s (median of %s s); goal <= 1 s: %s\n",
                first, list(firsts).c_str(), small, list(smalls).c_str(),
                first > 0 && first <= 1.0 ? "met" : "NOT met");
            std::printf("first snapshot at 4x the work: %.2fx the quarter home's; goal <= 4x: %s\n", ratio,
                        ratio > 0 && ratio <= 4.0 ? "met" : "NOT met");
            std::printf(
                "engine peak (VmHWM) after the first pass: %.1f MiB (the highest of the first starts); reference "
                "the quarter home %.1f MiB; goal <= 150 MB: %s\n",
                peak, smallPeak, peak > 0 && peak * 1048576 <= 150e6 ? "met" : "NOT met");
        }
    }
    const double removeStart = monotonicSeconds();
    QDir(layout.root).removeRecursively();
    QDir(quarter.root).removeRecursively();
    std::printf("generated data removed in %.1f s; generation took %.1f s\n", seconds(removeStart),
                generation);
    return failed;
}
