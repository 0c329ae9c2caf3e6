// Generated agent data for the benchmarks: real PNG images of a chosen pixel and byte size, session
// transcripts in the agent's JSON Lines format, and the few file helpers that lay them out on disk.
#pragma once

#include "tests/support/PngEncoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTimeZone>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

namespace vireko::bench {

// ---- Files

inline double unixNow()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// A new folder of this user's alone below $TMPDIR (or /tmp), its name starting with `prefix`, links resolved;
// empty when it cannot be made.
inline QString makeTemporaryFolder(const char* prefix)
{
    QByteArray base = qgetenv("TMPDIR");
    if (base.isEmpty()) base = "/tmp";
    QByteArray pattern = base + '/' + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data())) return {};
    return QFileInfo(QFile::decodeName(pattern)).canonicalFilePath();
}

// Writes the whole file, making its folder first.
inline bool writeWhole(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Sets the access and modification times to `unixSeconds`.
inline bool setModified(const QString& path, double unixSeconds)
{
    const double whole = std::floor(unixSeconds);
    timespec times[2];
    times[0].tv_sec = time_t(whole);
    times[0].tv_nsec = long((unixSeconds - whole) * 1e9);
    times[1] = times[0];
    return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// ---- The generator

class AgentCorpus {
public:
    struct Session {
        QString id;
        QString slug;
        QString cwd;
        bool sidechain = false;  // a sub-agent's transcript
        double start = 0;        // Unix seconds of the first and the last line
        double end = 0;
    };

    explicit AgentCorpus(std::uint64_t seed) : random_(seed), noise_(seed * 0x9e3779b97f4a7c15ull + 1) {}

    std::mt19937_64& random() { return random_; }
    double uniform(double low, double high)
    {
        return std::uniform_real_distribution<double>(low, high)(random_);
    }
    // Spread evenly on a log scale between `low` and `high`.
    double logUniform(double low, double high) { return low * std::pow(high / low, uniform(0.0, 1.0)); }

    // A session identifier shaped like the agent's (a UUID), distinct for every `n`.
    static QString sessionID(std::uint64_t n)
    {
        const QByteArray hex =
            QByteArray::number(qulonglong(n * 2654435761ull + 0x5a17), 16).rightJustified(12, '0');
        return QStringLiteral("7c0f%1-%2-4%3-9%4-%5")
            .arg(n % 10000, 4, 10, QChar(u'0'))
            .arg(QString::fromLatin1(hex.left(4)))
            .arg(QString::fromLatin1(hex.mid(4, 3)))
            .arg(QString::fromLatin1(hex.mid(7, 3)))
            .arg(QString::fromLatin1(hex.right(12)));
    }
    // The project folder's slug as the agent names it: the path with every "/" and "." turned into "-".
    static QString slugOf(QString cwd) { return cwd.replace(u'/', u'-').replace(u'.', u'-'); }

    // A PNG of `width` × `height` pixels of about `bytes` bytes: a smooth picture with a band of noise,
    // whose height sets the size. Every call gives other pixels, so no two images share their content.
    QByteArray image(int width, int height, qint64 bytes)
    {
        width = std::max(width, 1);
        height = std::max(height, 1);
        const qsizetype stride = 1 + 3 * qsizetype(width);
        QByteArray rows(stride * height, Qt::Uninitialized);
        // Noise compresses to about its own size; at least one row of it keeps every image distinct.
        const qsizetype noisyRows =
            std::clamp<qsizetype>(qsizetype(double(bytes) / double(3 * width)), 1, height);
        const qsizetype firstNoisy = qsizetype(next() % std::uint64_t(height - noisyRows + 1));
        const std::uint64_t tint = next();
        for (qsizetype y = 0; y < height; ++y) {
            char* row = rows.data() + stride * y;
            if (y >= firstNoisy && y < firstNoisy + noisyRows) {
                row[0] = 0;  // no filter
                for (qsizetype x = 1; x < stride; x += 8) {
                    const std::uint64_t value = next();
                    std::memcpy(row + x, &value, std::size_t(std::min<qsizetype>(8, stride - x)));
                }
                continue;
            }
            // A gradient stored with the "Sub" filter: each byte as its difference to the pixel on its left.
            row[0] = 1;
            int previous[3] = {0, 0, 0};
            for (int x = 0; x < width; ++x) {
                const int pixel[3] = {int((x * 255) / width + (tint & 0x3f)),
                                      int((y * 255) / height + ((tint >> 8) & 0x3f)),
                                      int(((x + y) * 127) / (width + height) + ((tint >> 16) & 0x7f))};
                for (int c = 0; c < 3; ++c) {
                    row[1 + 3 * x + c] = char((pixel[c] - previous[c]) & 0xff);
                    previous[c] = pixel[c];
                }
            }
        }
        return vireko::png::encode(width, height, rows);
    }

    // A screenshot-like PNG of about `bytes` bytes, with a pixel size that could hold them.
    QByteArray screenshot(qint64 bytes)
    {
        const int width = int(std::clamp(std::sqrt(double(bytes) * 3.0), 320.0, 1600.0));
        const int height = int(width * uniform(0.55, 0.8));
        return image(width, height, bytes);
    }

    // One transcript of about `bytes` bytes (it ends after the line that passes the size): turns of a user
    // prompt, assistant text and tool calls with their results (shell output, files read, edits, and now and
    // then an image read back as base64), with title lines here and there. Lines are timed evenly from
    // `session.start` to `session.end`.
    QByteArray transcript(const Session& session, qint64 bytes)
    {
        QByteArray out;
        out.reserve(bytes + (4 << 20));
        const QByteArray sessionId = session.id.toUtf8();
        const QByteArray cwd = session.cwd.toUtf8();
        const QByteArray common = "\"isSidechain\":" + QByteArray(session.sidechain ? "true" : "false") +
                                  ",\"userType\":\"external\",\"cwd\":\"" + cwd + "\",\"sessionId\":\"" +
                                  sessionId + "\",\"version\":\"2.0.31\",\"gitBranch\":\"main\"";
        QByteArray parent = "null";
        int turn = 0;
        const auto stamp = [&] {
            const double share = std::min(1.0, double(out.size()) / double(std::max<qint64>(bytes, 1)));
            const double at = session.start + (session.end - session.start) * share;
            return "\"timestamp\":\"" +
                   QDateTime::fromMSecsSinceEpoch(qint64(at * 1000), QTimeZone::utc())
                       .toString(Qt::ISODateWithMs)
                       .toLatin1() +
                   '"';
        };
        const auto line = [&](const QByteArray& type, const QByteArray& message, const QByteArray& tail,
                              const QByteArray& promptId) {
            const QByteArray uuid = uuidText();
            out += "{\"parentUuid\":" + parent + ',' + common + ",\"type\":\"" + type +
                   "\",\"message\":" + message + tail + ",\"uuid\":\"" + uuid + "\"," + stamp();
            if (!promptId.isEmpty()) out += ",\"promptId\":\"" + promptId + '"';
            out += "}\n";
            parent = '"' + uuid + '"';
        };
        while (out.size() < bytes) {
            ++turn;
            const QByteArray promptId = uuidText();
            line("user", "{\"role\":\"user\",\"content\":\"" + prompt() + "\"}", {}, promptId);
            if (turn % 3 == 1)
                out += "{\"type\":\"file-history-snapshot\",\"messageId\":\"" + uuidText() +
                       "\",\"snapshot\":{\"trackedFileBackups\":{},\"timestamp\":\"x\"},\"isSnapshotUpdate\":"
                       "false}\n";
            const int steps = 2 + int(next() % 18);
            for (int step = 0; step < steps && out.size() < bytes; ++step) {
                line("assistant",
                     assistant("{\"type\":\"text\",\"text\":\"" + words(80 + next() % 1500) + "\"}"), {},
                     promptId);
                toolStep(line, promptId);
            }
            if (turn % 4 == 1)
                out += "{\"type\":\"ai-title\",\"sessionId\":\"" + sessionId + "\",\"aiTitle\":\"" +
                       words(20 + next() % 30) + "\"}\n";
            if (turn == 7)
                out += "{\"type\":\"custom-title\",\"customTitle\":\"" + words(16) + "\",\"sessionId\":\"" +
                       sessionId + "\"}\n";
        }
        return out;
    }

    // Images read back in the transcripts made so far.
    qint64 transcriptImages() const { return transcriptImages_; }

private:
    std::uint64_t next()
    {
        // xorshift64*: cheap bytes for noise, sizes and choices.
        noise_ ^= noise_ >> 12;
        noise_ ^= noise_ << 25;
        noise_ ^= noise_ >> 27;
        return noise_ * 2685821657736338717ull;
    }

    QByteArray uuidText()
    {
        QByteArray hex = QByteArray::number(qulonglong(next()), 16).rightJustified(16, '0') +
                         QByteArray::number(qulonglong(next()), 16).rightJustified(16, '0');
        return hex.left(8) + '-' + hex.mid(8, 4) + "-4" + hex.mid(13, 3) + "-a" + hex.mid(17, 3) + '-' +
               hex.right(12);
    }

    // Prose as it stands inside a JSON string: escapes and a little text beyond ASCII included.
    QByteArray words(qint64 length)
    {
        static const char* const table[] = {
            "the ",    "build ",  "passes ", "now ",        "and ",    "fixes ", "line ",   "\\n",
            "of ",     "code ",   "tests ",  "\\\"ok\\\" ", "error ",  "in ",    "module ", "function ",
            "return ", "value ",  "\\t",     "café ",       "→ ",      "state ", "render ", "query ",
            "cache ",  "update ", "list ",   "item ",       "config ", "path ",  "user ",   "{} ",
            "() ",     "=> ",     "null ",   "42 ",         "✓ ",      "width ", "height ", "type "};
        constexpr std::size_t count = sizeof table / sizeof *table;
        QByteArray out;
        out.reserve(length + 16);
        while (out.size() < length)
            out += table[next() % count];
        return out;
    }

    QByteArray prompt()
    {
        switch (next() % 12) {
            case 0:
                return "<command-name>/clear</command-name>";
            case 1:
                return "[Request interrupted by user]";
            default:
                return words(40 + next() % 600);
        }
    }

    QByteArray assistant(const QByteArray& block)
    {
        return "{\"id\":\"msg_" + QByteArray::number(qulonglong(next() % 1000000000)) +
               "\",\"type\":\"message\",\"role\":\"assistant\",\"model\":\"claude-sonnet-4-5\",\"content\":"
               "[" +
               block + "],\"stop_reason\":null,\"usage\":{\"input_tokens\":4,\"output_tokens\":" +
               QByteArray::number(qulonglong(next() % 2000)) + "}}";
    }

    template <class Line>
    void toolStep(Line& line, const QByteArray& promptId)
    {
        const QByteArray call = "toolu_01" + QByteArray::number(qulonglong(next()), 36);
        const unsigned kind = unsigned(next() % 1000);
        const auto use = [&](const QByteArray& name, const QByteArray& input) {
            line("assistant",
                 assistant("{\"type\":\"tool_use\",\"id\":\"" + call + "\",\"name\":\"" + name +
                           "\",\"input\":" + input + '}'),
                 {}, promptId);
        };
        const auto result = [&](const QByteArray& content, const QByteArray& structured) {
            line("user",
                 "{\"role\":\"user\",\"content\":[{\"tool_use_id\":\"" + call +
                     "\",\"type\":\"tool_result\",\"content\":" + content + "}]}",
                 ",\"toolUseResult\":" + structured, promptId);
        };
        if (kind < 12) {
            // An image read back: its base64 in the result and again in the structured result.
            const QByteArray path = "/home/dev/shots/" + call + ".png";
            const QByteArray data = screenshot(qint64(logUniform(30e3, 900e3))).toBase64();
            ++transcriptImages_;
            use("Read", "{\"file_path\":\"" + path + "\"}");
            result("[{\"type\":\"image\",\"source\":{\"type\":\"base64\",\"data\":\"" + data +
                       "\",\"media_type\":\"image/png\"}}]",
                   "{\"type\":\"image\",\"file\":{\"base64\":\"" + data +
                       "\",\"type\":\"image/png\",\"originalSize\":" +
                       QByteArray::number(data.size() / 4 * 3) + "}}");
        } else if (kind < 280) {
            const QByteArray path = "/home/dev/src/" + call + ".ts";
            const QByteArray text = words(800 + next() % 14000);
            use("Read", "{\"file_path\":\"" + path + "\"}");
            result('"' + text + '"', "{\"type\":\"text\",\"file\":{\"filePath\":\"" + path +
                                         "\",\"content\":\"" + text +
                                         "\",\"numLines\":120,\"startLine\":1,\"totalLines\":120}}");
        } else if (kind < 760) {
            const QByteArray output = words(100 + next() % 5000);
            use("Bash", "{\"command\":\"npm test -- --run\",\"description\":\"Run the tests\"}");
            result('"' + output + '"',
                   "{\"stdout\":\"" + output + "\",\"stderr\":\"\",\"interrupted\":false,\"isImage\":false}");
        } else if (kind < 880) {
            const QByteArray path = "/home/dev/src/" + call + ".ts";
            const QByteArray before = words(60 + next() % 600);
            const QByteArray after = words(60 + next() % 900);
            use("Edit", "{\"file_path\":\"" + path + "\",\"old_string\":\"" + before +
                            "\",\"new_string\":\"" + after + "\"}");
            result("\"The file " + path + " has been updated.\"",
                   "{\"filePath\":\"" + path + "\",\"oldString\":\"" + before + "\",\"newString\":\"" +
                       after + "\",\"userModified\":false}");
        } else if (kind < 940) {
            const QByteArray path = "/home/dev/src/" + call + ".ts";
            use("Write",
                "{\"file_path\":\"" + path + "\",\"content\":\"" + words(500 + next() % 12000) + "\"}");
            result("\"File created successfully at: " + path + "\"",
                   "{\"type\":\"create\",\"filePath\":\"" + path + "\"}");
        } else {
            const QByteArray output = words(40 + next() % 1200);
            use("Grep", "{\"pattern\":\"useState\",\"path\":\"/home/dev/src\"}");
            result('"' + output + '"',
                   "{\"mode\":\"content\",\"numFiles\":3,\"content\":\"" + output + "\"}");
        }
    }

    std::mt19937_64 random_;
    std::uint64_t noise_;
    qint64 transcriptImages_ = 0;
};

}  // namespace vireko::bench
