// Bounded reads of a text file.
#include "core/preview/TextChunk.h"

#include <QByteArray>
#include <QFile>

namespace vireko {

namespace {

// The length of `bytes` without a multi-byte UTF-8 sequence cut off at its end.
qsizetype completeLength(const QByteArray& bytes)
{
    const qsizetype n = bytes.size();
    // A sequence is at most four bytes: look back over at most three continuation bytes for its lead.
    for (qsizetype back = 1; back <= 4 && back <= n; ++back) {
        const auto c = static_cast<unsigned char>(bytes[n - back]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte
        int length = 1;
        if ((c & 0xE0) == 0xC0)
            length = 2;
        else if ((c & 0xF0) == 0xE0)
            length = 3;
        else if ((c & 0xF8) == 0xF0)
            length = 4;
        return length > back ? n - back : n;
    }
    return n;
}

}  // namespace

TextChunk readTextChunk(const QString& path, std::int64_t offset, std::int64_t maxBytes)
{
    TextChunk chunk;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || offset < 0 || maxBytes <= 0 || !file.seek(offset)) {
        chunk.failed = true;
        chunk.next = offset;
        return chunk;
    }
    QByteArray bytes = file.read(maxBytes);
    const std::int64_t size = file.size();
    const bool end = offset + bytes.size() >= size;
    // At the end of the file a broken tail is shown as it is; elsewhere it waits for the next piece.
    if (!end) bytes.truncate(std::max<qsizetype>(completeLength(bytes), bytes.isEmpty() ? 0 : 1));
    chunk.text = QString::fromUtf8(bytes);
    chunk.next = offset + bytes.size();
    chunk.atEnd = chunk.next >= size;
    return chunk;
}

}  // namespace vireko
