// Fuzzes transcript tailing over arbitrary file contents: the first bytes choose the window, chunk and line
// limit and where the file is cut between two reads. Reading in tiny chunks must find what reading in one
// go finds, offsets must stay inside the file, and the title look-up must cope with anything.
#include "core/engine/TranscriptTailer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace vireko;

namespace {

void check(bool condition)
{
    if (!condition) std::abort();
}

const QString& transcriptPath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        QDir().mkpath(dir.path() + QStringLiteral("/p1"));
        return dir.path() + QStringLiteral("/p1/s1.jsonl");
    }();
    return path;
}

void write(const QByteArray& bytes, QIODevice::OpenMode mode)
{
    QFile file(transcriptPath());
    check(file.open(mode));
    check(file.write(bytes) == bytes.size());
}

// What the batches of reads gave, apart from the sightings, which each batch merges on its own.
struct Found {
    QList<Prompt> prompts;
    QList<SessionTitle> titles;
    QStringList candidates;

    bool operator==(const Found&) const = default;

    void add(const TranscriptBatch& batch)
    {
        prompts += batch.prompts;
        titles += batch.titles;
        for (const Candidate& c : batch.candidates) {
            QString text = c.readPath.value_or(QStringLiteral("~")) + u'|' +
                           c.captureID.value_or(QStringLiteral("~")) + u'|' +
                           c.promptID.value_or(QStringLiteral("~"));
            if (const auto* image = std::get_if<Candidate::Base64>(&c.payload))
                text += QString::fromLatin1(image->text);
            if (const auto* artifact = std::get_if<ArtifactInfo>(&c.payload))
                text += artifact->id + artifact->url.toString() + artifact->path.value_or(QString());
            candidates.append(text);
        }
    }
};

Found readTwice(const QByteArray& first, const QByteArray& rest, qint64 chunk, qint64 lineLimit)
{
    write(first, QIODevice::WriteOnly | QIODevice::Truncate);
    TranscriptTailer tailer(QUrl::fromLocalFile(transcriptPath()), quint64(0), 0, chunk, lineLimit);
    Found found;
    tailer.read([&](const TranscriptBatch& batch) { found.add(batch); });
    check(tailer.offset() && *tailer.offset() <= quint64(first.size()));
    write(rest, QIODevice::Append);
    tailer.read([&](const TranscriptBatch& batch) { found.add(batch); });
    check(tailer.offset() && *tailer.offset() <= quint64(first.size() + rest.size()));
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) return 0;
    const quint64 window = data[0] * 7u;
    const qint64 chunk = 1 + data[1] % 64;
    const qint64 lineLimit = 16 + data[2] * 4;
    const QByteArray content(reinterpret_cast<const char*>(data + 4), qsizetype(size - 4));
    const qsizetype cut = content.isEmpty() ? 0 : data[3] % (content.size() + 1);
    const QByteArray first = content.first(cut);
    const QByteArray rest = content.sliced(cut);

    // Tiny chunks and one chunk for all: the same lines, the same records.
    check(readTwice(first, rest, chunk, TranscriptTailer::defaultLineLimit) ==
          readTwice(first, rest, 1 << 20, TranscriptTailer::defaultLineLimit));
    readTwice(first, rest, chunk, lineLimit);

    // A first read of the tail with its look-back, and the title look-up.
    write(content, QIODevice::WriteOnly | QIODevice::Truncate);
    TranscriptTailer tail(QUrl::fromLocalFile(transcriptPath()), std::nullopt, window, chunk, lineLimit);
    tail.read([](const TranscriptBatch&) {});
    check(!tail.offset() || *tail.offset() <= quint64(content.size()));
    TranscriptTailer::titles(QUrl::fromLocalFile(transcriptPath()), window);
    return 0;
}
