// Reading one transcript line (one JSON object, without its line feed) into a `TranscriptRecord`.
#pragma once

#include "core/engine/TranscriptRecords.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

namespace vireko {

// Stateless: every operation is a pure function of its argument, safe on any thread, never throwing or
// logging. A line it cannot use gives nothing or an empty record.
class TranscriptParser {
public:
    TranscriptParser() = delete;

    // Bytes a caller may leave readable after a line so that it is parsed where it lies, without a copy.
    static constexpr qsizetype padding = 64;

    // Byte prefilters on the raw line: exact patterns without blanks, so `"type": "user"` does not match.
    static bool mayContainImage(QByteArrayView line);   // `"type":"image"`
    static bool mayBeTitle(QByteArrayView line);        // a title line's type
    static bool mayBeInteresting(QByteArrayView line);  // a user line, tool call, title or queued prompt

    // The record of a line that passes `mayBeInteresting` and is one JSON object; nothing otherwise.
    static std::optional<TranscriptRecord> record(QByteArrayView line);
    static std::optional<TranscriptRecord> record(const QByteArray& line)
    {
        return record(QByteArrayView(line));
    }
    static std::optional<TranscriptRecord> record(const QString& line);
    // As above, where `readable` bytes from line.data() on may be read: with at least line.size() + padding
    // the line is parsed in place.
    static std::optional<TranscriptRecord> record(QByteArrayView line, qsizetype readable);

    // The images of a line's tool results; empty without parsing when the line has no image block.
    static QList<TranscriptImage> images(const QString& line);

    // An internet date and time such as 2025-06-01T12:34:56.789Z or 2025-06-01T12:34:56+02:00.
    static std::optional<Date> timestamp(QByteArrayView text);
};

}  // namespace vireko
