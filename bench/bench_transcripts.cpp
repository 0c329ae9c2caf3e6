// Throughput of a full transcript read through the set, tailer and parser, next to simdjson merely parsing
// the same lines, over a generated corpus shaped like a real agent home: about 700 session and sub-agent
// transcripts whose sizes spread log-normally around 750 KB, a few of them over 20 MB. The start's threaded
// read is measured beside one thread DOM-parsing every file and beside the same number of threads DOM-parsing
// the files in no order, once on a quiet machine and once beside twice the processors of busy spinners.
// Usage: bench_transcripts [read-ahead bytes of the threaded read (its default)]
#include "core/engine/TranscriptParser.h"
#include "core/engine/TranscriptSet.h"
#include "core/queue/ThreadPriority.h"

#include "bench/Load.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <simdjson.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

constexpr int fileCount = 700;
constexpr double medianBytes = 750e3;
constexpr double spread = 0.9;  // of the sizes' logarithm
constexpr int largeFiles = 4;   // of 20 to 32 MB
constexpr int runs = 3;

// Every stored offset is 0: each transcript is read whole, not only its tail.
class FromTheStart : public TranscriptSet::Storage {
public:
    std::optional<quint64> offset(const QString&) const override { return 0; }
    void setOffset(quint64, const QString&) override {}
};

class Corpus {
public:
    explicit Corpus(std::mt19937_64& random) : random_(random)
    {
        // One long run of base64 of random bytes behind a PNG signature; images are slices of it.
        QByteArray bytes(6 << 20, Qt::Uninitialized);
        for (char& c : bytes)
            c = char(random_());
        bytes.replace(0, 8, "\x89PNG\r\n\x1a\n");
        base64_ = bytes.toBase64();
    }

    // One session: prompts, assistant text, tool calls and their results, images of 100 KB to 5 MB.
    QByteArray session(const QString& id, qint64 size, bool sidechain)
    {
        QByteArray out;
        int turn = 0;
        while (out.size() < size) {
            ++turn;
            const QByteArray prompt = "p" + QByteArray::number(turn);
            const QByteArray common = R"("cwd":"/home/dev/project","sessionId":")" + id.toUtf8() +
                                      R"(","version":"2.0.14","gitBranch":"main","isSidechain":)" +
                                      (sidechain ? "true" : "false");
            const auto stamp = [&] {
                ++second_;
                return QByteArray(R"("timestamp":"2025-06-01T)") + two(second_ / 3600 % 24) + ':' +
                       two(second_ / 60 % 60) + ':' + two(second_ % 60) + R"(.123Z")";
            };
            out += R"({"parentUuid":null,)" + common +
                   R"(,"type":"user","message":{"role":"user","content":")" + text(200 + random_() % 800) +
                   R"("},"uuid":"u)" + QByteArray::number(turn) + R"(",)" + stamp() + R"(,"promptId":")" +
                   prompt + "\"}\n";
            out += R"({"type":"file-history-snapshot","messageId":"m)" + QByteArray::number(turn) +
                   R"(","snapshot":{"trackedFileBackups":{}},"isSnapshotUpdate":false})" + "\n";
            const int steps = 3 + int(random_() % 20);
            for (int step = 0; step < steps && out.size() < size; ++step) {
                const QByteArray call = "toolu_" + QByteArray::number(turn) + '_' + QByteArray::number(step);
                out += R"({"parentUuid":"x",)" + common +
                       R"(,"message":{"role":"assistant","content":[{"type":"text","text":")" +
                       text(100 + random_() % 2000) + R"("}]},"type":"assistant",)" + stamp() + "}\n";
                const auto callLine = [&](const QByteArray& name, const QByteArray& input) {
                    out += R"({"parentUuid":"x",)" + common +
                           R"(,"message":{"role":"assistant","content":[{"type":"tool_use","id":")" + call +
                           R"(","name":")" + name + R"(","input":)" + input + R"(}]},"type":"assistant",)" +
                           stamp() + "}\n";
                };
                // Tool results come back in the message and again, whole, in toolUseResult.
                const auto resultLine = [&](const QByteArray& content, const QByteArray& toolUseResult) {
                    out += R"({"parentUuid":"x",)" + common +
                           R"(,"type":"user","message":{"role":"user","content":[{"tool_use_id":")" + call +
                           R"(","type":"tool_result","content":)" + content + "}]}," + stamp() +
                           R"(,"toolUseResult":)" + toolUseResult + R"(,"promptId":")" + prompt + "\"}\n";
                };
                const unsigned kind = unsigned(random_() % 1000);
                if (kind < 8) {
                    const QByteArray image = imageBase64();
                    callLine("Read", R"({"file_path":"/home/dev/project/shots/)" + call + R"(.png"})");
                    resultLine(R"([{"type":"image","source":{"type":"base64","data":")" + image +
                                   R"(","media_type":"image/png"}}])",
                               R"({"type":"image","file":{"base64":")" + image + R"(","type":"image/png"}})");
                } else if (kind < 300) {
                    const QByteArray source = text(1000 + random_() % 12000);
                    callLine("Read", R"({"file_path":"/home/dev/project/src/)" + call + R"(.ts"})");
                    resultLine(
                        '"' + source + '"',
                        R"({"type":"text","file":{"filePath":"/home/dev/project/src/x.ts","content":")" +
                            source + R"("}})");
                } else if (kind < 850) {
                    const QByteArray output = text(200 + random_() % 6000);
                    callLine("Bash", R"({"command":"npm test","description":"Run the tests"})");
                    resultLine(
                        '"' + output + '"',
                        R"({"stdout":")" + output + R"(","stderr":"","interrupted":false,"isImage":false})");
                } else {
                    callLine("Write", R"({"file_path":"/home/dev/project/src/)" + call +
                                          R"(.ts","content":")" + text(1000 + random_() % 15000) + R"("})");
                    resultLine(R"("File created successfully")",
                               R"({"type":"create","filePath":"/home/dev/project/src/x.ts"})");
                }
            }
            if (turn % 5 == 1)
                out += R"({"type":"ai-title","aiTitle":"Work on the project","sessionId":")" + id.toUtf8() +
                       "\"}\n";
        }
        return out;
    }

private:
    static QByteArray two(qint64 n) { return QByteArray::number(n).rightJustified(2, '0'); }

    // Prose with the escapes JSON text carries.
    QByteArray text(qint64 length)
    {
        static const QByteArray words[] = {"the ",  "build ", "passes ", "now ",  "and ",        "fixes ",
                                           "line ", "\\n",    "of ",     "code ", "\\\"ok\\\" ", "tests "};
        QByteArray out;
        out.reserve(length + 16);
        while (out.size() < length)
            out += words[random_() % std::size(words)];
        return out;
    }

    // 100 KB to 1.5 MB of image, spread evenly on a log scale.
    QByteArray imageBase64()
    {
        const double bytes = 100e3 * std::pow(15.0, double(random_() % 1000) / 1000.0);
        const qsizetype length = qsizetype(bytes * 4 / 3) / 4 * 4;
        const qsizetype start = qsizetype(random_() % quint64(base64_.size() - length)) / 4 * 4;
        return base64_.mid(start, length);
    }

    std::mt19937_64& random_;
    QByteArray base64_;
    qint64 second_ = 0;
};

double seconds(auto start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    const qint64 readAhead = argc > 1 ? std::max(1ll, std::atoll(argv[1])) : TranscriptSet::readAheadBytes;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const QString projects = dir.path() + u"/projects"_s;

    // The corpus: sessions in a few projects, one in three a sub-agent's, the large ones spread among them.
    std::mt19937_64 random(20250601);
    Corpus corpus(random);
    std::lognormal_distribution<double> size(std::log(medianBytes), spread);
    QStringList paths;
    qint64 total = 0;
    std::vector<qint64> sizes;
    for (int n = 0; n < fileCount; ++n) {
        const QString slug = u"-home-dev-project%1"_s.arg(n % 9);
        const QString session = u"%1-5b7d-4c2a-9e1f-0a1b2c3d4e5f"_s.arg(n, 8, 16, QChar(u'0'));
        const bool sub = n % 3 == 2;
        const QString path = sub ? u"%1/%2/%3/subagents/agent-%4.jsonl"_s.arg(projects, slug, session).arg(n)
                                 : u"%1/%2/%3.jsonl"_s.arg(projects, slug, session);
        const bool large = n % (fileCount / largeFiles) == 17;
        const qint64 bytes = large ? qint64(20e6 + double(random() % 12000000)) : qint64(size(random));
        const QByteArray content = corpus.session(session, std::max<qint64>(bytes, 2000), sub);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
            std::fprintf(stderr, "cannot write the corpus\n");
            return 1;
        }
        paths.append(path);
        total += content.size();
        sizes.push_back(content.size());
    }
    const double megabytes = double(total) / 1e6;
    std::sort(sizes.begin(), sizes.end());

    // A full read through the set, its tailers and the parser, from the page cache.
    FromTheStart store;
    double best = 1e9;
    qint64 candidates = 0, prompts = 0, titles = 0, batches = 0;
    for (int run = 0; run < runs; ++run) {
        TranscriptSet set(QUrl::fromLocalFile(projects), store);
        candidates = prompts = titles = batches = 0;
        const auto start = std::chrono::steady_clock::now();
        for (const QString& path : paths)
            set.read(path, Date::now(), [&](const TranscriptBatch& batch) {
                ++batches;
                candidates += batch.candidates.size();
                prompts += batch.prompts.size();
                titles += batch.titles.size();
            });
        best = std::min(best, seconds(start));
    }
    const double tailed = megabytes / best;

    // simdjson merely parsing the same lines (the DOM parser validates and builds each whole), with the
    // files already in memory.
    std::vector<simdjson::padded_string> files;
    qint64 lines = 0;
    for (const QString& path : paths) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        files.emplace_back(bytes.constData(), size_t(bytes.size()));
    }
    simdjson::dom::parser parser;
    double bestParse = 1e9;
    qint64 parsed = 0;
    for (int run = 0; run < runs; ++run) {
        lines = parsed = 0;
        const auto start = std::chrono::steady_clock::now();
        for (const simdjson::padded_string& file : files) {
            const char* data = file.data();
            const char* end = data + file.size();
            while (data < end) {
                const char* feed = static_cast<const char*>(std::memchr(data, '\n', size_t(end - data)));
                const size_t length = size_t((feed ? feed : end) - data);
                if (length > 0) {
                    ++lines;
                    simdjson::dom::element element;
                    if (!parser.parse(data, length, false).get(element)) ++parsed;
                }
                data += length + 1;
            }
        }
        bestParse = std::min(bestParse, seconds(start));
    }
    const double bare = megabytes / bestParse;
    files.clear();
    files.shrink_to_fit();

    // The start's read: the same files through readTakingAll() on several threads, the batches handed back
    // in order on this thread; next to one thread that reads each file in one call and parses its lines with
    // the simdjson DOM parser, and to as many threads of the same kind as the start's doing that in no order.
    const int threads = TranscriptSet::defaultThreads();
    const auto parseFile = [](simdjson::dom::parser& domParser, const QString& path) {
        qint64 n = 0;
        simdjson::padded_string file;
        if (simdjson::padded_string::load(QFile::encodeName(path).toStdString()).get(file)) return n;
        const char* data = file.data();
        const char* end = data + file.size();
        while (data < end) {
            const char* feed = static_cast<const char*>(std::memchr(data, '\n', size_t(end - data)));
            const size_t length = size_t((feed ? feed : end) - data);
            if (length > 0) {
                simdjson::dom::element element;
                if (!domParser.parse(data, length, false).get(element)) ++n;
            }
            data += length + 1;
        }
        return n;
    };
    struct Start {
        double all = 1e9;     // readTakingAll
        double one = 1e9;     // one thread, DOM
        double spread = 1e9;  // the same threads, DOM, no order
        qint64 batches = 0;
    };
    const auto measureStart = [&] {
        Start start;
        for (int run = 0; run < runs; ++run) {
            TranscriptSet set(QUrl::fromLocalFile(projects), store);
            qint64 batchesAll = 0;
            const auto begin = std::chrono::steady_clock::now();
            set.readTakingAll(
                paths, [] { return Date::now(); },
                [&](const QString&, const TranscriptBatch&) {
                    ++batchesAll;
                    return true;
                },
                threads, readAhead);
            start.all = std::min(start.all, seconds(begin));
            start.batches = batchesAll;
        }
        for (int run = 0; run < runs; ++run) {
            const auto begin = std::chrono::steady_clock::now();
            for (const QString& path : paths)
                parseFile(parser, path);
            start.one = std::min(start.one, seconds(begin));
        }
        for (int run = 0; run < runs; ++run) {
            std::atomic<qsizetype> next{0};
            const auto begin = std::chrono::steady_clock::now();
            std::vector<std::thread> pool;
            for (int t = 0; t < threads; ++t)
                pool.emplace_back([&] {
                    ThreadPriority::setBatch(true);  // as the start's readers
                    simdjson::dom::parser own;
                    for (qsizetype i = next++; i < paths.size(); i = next++)
                        parseFile(own, paths[i]);
                });
            for (std::thread& thread : pool)
                thread.join();
            start.spread = std::min(start.spread, seconds(begin));
        }
        return start;
    };
    const Start quiet = measureStart();
    Start loaded;
    int spinners = 0;
    {
        const bench::Spinners busy;
        spinners = busy.count();
        loaded = measureStart();
    }

    std::printf(
        "corpus: %lld transcripts, %.1f MB (median %.0f KB, largest %.1f MB), %lld lines (%lld parse), "
        "generated in %s\n",
        (long long)paths.size(), megabytes, double(sizes[sizes.size() / 2]) / 1e3, double(sizes.back()) / 1e6,
        (long long)lines, (long long)parsed, qPrintable(QDir::tempPath()));
    std::printf(
        "full read through set, tailer and parser: %8.1f MB/s  (%lld batches, %lld candidates, "
        "%lld prompts, %lld titles)\n",
        tailed, (long long)batches, (long long)candidates, (long long)prompts, (long long)titles);
    std::printf("simdjson DOM parse of the same lines:     %8.1f MB/s\n", bare);
    std::printf("ratio: %.2f of the bare parse (target at least 0.50), best of %d runs each\n", tailed / bare,
                runs);
    bool met = true;
    for (const auto& [name, start] :
         {std::pair<const char*, const Start*>{"quiet", &quiet}, std::pair<const char*, const Start*>{"loaded", &loaded}}) {
        const double overOne = start->one / start->all;
        const double overSpread = start->spread / start->all;
        const bool ok = overOne >= 1.5 && overSpread >= 0.8;
        met = met && ok;
        std::printf(
            "start read %-6s: %d threads %.1f MB/s (%lld batches); reference one thread DOM %.1f MB/s (%.2fx), "
            "%d threads DOM in no order %.1f MB/s (%.2fx); goal >= 1.50x and >= 0.80x: %s\n",
            name, threads, megabytes / start->all, (long long)start->batches, megabytes / start->one, overOne,
            threads, megabytes / start->spread, overSpread, ok ? "met" : "NOT met");
    }
    std::printf("(loaded: %d spinners at nice 0 on %u processors; best of %d runs each)\n", spinners,
                std::thread::hardware_concurrency(), runs);
    return met ? 0 : 1;
}
