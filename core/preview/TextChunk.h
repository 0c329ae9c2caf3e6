// Reading a text file a bounded piece at a time, so a huge log never lands in memory whole.
#pragma once

#include <QString>
#include <cstdint>

namespace vireko {

struct TextChunk {
    QString text;
    // Where the next piece starts; the file's size once all is read.
    std::int64_t next = 0;
    bool atEnd = true;
    // The file could not be opened or read.
    bool failed = false;
};

// Up to `maxBytes` of the file from `offset`, cut before an incomplete UTF-8 sequence at the end so that the
// next piece starts on a character.
TextChunk readTextChunk(const QString& path, std::int64_t offset, std::int64_t maxBytes);

}  // namespace vireko
