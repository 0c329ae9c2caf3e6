// Fuzzes the transcript line parser: any bytes as one line, parsed from a padded copy and in place with
// other bytes after it, which must give the same record; what a record holds must keep its promises.
#include "core/engine/TranscriptParser.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace vireko;

namespace {

void check(bool condition)
{
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView line(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool interesting = TranscriptParser::mayBeInteresting(line);
    check(!TranscriptParser::mayBeTitle(line) || interesting);
    TranscriptParser::mayContainImage(line);
    TranscriptParser::timestamp(line);

    const std::optional<TranscriptRecord> record = TranscriptParser::record(line);
    check(!record || interesting);

    // The same line in a buffer, followed by a line feed, the line again and unpadded garbage.
    std::vector<char> buffer(size * 2 + 1 + size_t(TranscriptParser::padding));
    if (size > 0) {
        std::memcpy(buffer.data(), data, size);
        std::memcpy(buffer.data() + size + 1, data, size);
    }
    buffer[size] = '\n';
    std::memset(buffer.data() + 2 * size + 1, '{', size_t(TranscriptParser::padding));
    const auto inPlace =
        TranscriptParser::record(QByteArrayView(buffer.data(), qsizetype(size)), qsizetype(buffer.size()));
    check(inPlace == record);

    if (!record) return 0;
    if (record->title) {
        check(record->sessionID == record->title->sessionID);
        check(!record->title->slug && !record->cwd && !record->timestamp && record->toolUses.isEmpty());
    }
    for (const TranscriptImage& image : record->images) {
        check(!image.base64.isEmpty());
        image.data();
        check(!image.fileExtension().isEmpty());
    }
    if (record->artifact) {
        check(record->artifact->url.scheme() == QStringLiteral("https"));
        check(!record->artifact->id.contains(u'/') && !record->artifact->id.contains(QChar(u'\0')));
    }
    if (record->promptText) check(!record->promptText->isEmpty() && record->images.isEmpty());
    return 0;
}
