// Incremental reading of one transcript file: complete lines from a stored offset, folded into batches of
// sessions, prompts, titles and candidates, with the agent's tool calls remembered for pairing.
#pragma once

#include "core/engine/TranscriptRecords.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <deque>
#include <functional>
#include <optional>
#include <span>

namespace vireko {

// Not safe for use from several threads; `each` must not call the same tailer again.
class TranscriptTailer {
public:
    // More remembered tool calls than this and the oldest are forgotten until `toolUsesKept` remain.
    static constexpr qsizetype toolUseLimit = 4000;
    static constexpr qsizetype toolUsesKept = 2000;
    // How far before the window a first read looks back for the latest prompt and titles, and in what steps.
    static constexpr quint64 lookBackLimit = 67108864;
    static constexpr qint64 lookBackChunk = 1048576;
    // The look-back holds one step and the line it carries across steps: up to the first limit while it
    // seeks the prompt, up to the second once only titles are sought; a longer line is skipped. Its memory
    // stays under the cap.
    static constexpr qint64 lookBackLineLimit = 16777216;
    static constexpr qint64 lookBackTitleLineLimit = 65536;
    static constexpr qint64 lookBackMemoryCap = lookBackChunk + lookBackLineLimit + 4096;
    // The tail `titles` searches by default, and its read size.
    static constexpr quint64 titleTailBytes = 262144;
    static constexpr qint64 titleChunk = 4194304;
    // A longer line is skipped up to its line feed rather than gathered.
    static constexpr qint64 defaultLineLimit = 536870912;

    using Each = std::function<void(const TranscriptBatch&)>;

    // A chunk below 1 is raised to 1. Without an offset the first read covers the last `window` bytes.
    TranscriptTailer(QUrl url, std::optional<quint64> offset, quint64 window, qint64 chunk,
                     qint64 lineLimit = defaultLineLimit);
    TranscriptTailer(const TranscriptTailer&) = delete;
    TranscriptTailer& operator=(const TranscriptTailer&) = delete;

    const QUrl& url() const { return url_; }
    const QString& slug() const { return slug_; }
    // Just after the last complete line handed out; absent until the first read establishes it.
    std::optional<quint64> offset() const { return offset_; }
    quint64 window() const { return window_; }
    qint64 chunk() const { return chunk_; }
    qint64 lineLimit() const { return lineLimit_; }

    // Reads what was appended since the last read and calls `each` with every batch, before returning.
    // The first read of a transcript longer than the window puts the latest prompt before the window first
    // in every batch and in one more batch at the end, and the newest custom title and agent name before the
    // window first in the first batch.
    void read(const Each& each);
    // The most bytes the first read's look-back held at once; 0 when it did not look back.
    qint64 lookBackPeakBytes() const { return lookBackPeak_; }
    // Some remembered tool call has not had its result yet.
    bool awaitsToolResults() const { return !unanswered_.isEmpty(); }
    // Forgets the remembered tool calls whose results were read, keeping those still awaited, so that a
    // tailer kept open after a large first read holds only what a later result may pair with.
    void forgetAnswered();
    qsizetype rememberedToolUses() const { return toolUses_.size(); }

    // The titles of the complete lines in the last `bytes` bytes of a transcript, in file order.
    static QList<SessionTitle> titles(const QUrl& url, quint64 bytes = titleTailBytes);

    // The project slug of a transcript path: its folder's name, or for <slug>/<session>/subagents/<file>
    // the name two folders above "subagents".
    static QString slugOf(const QString& path);

    // One complete line and how many bytes from its start may be read (the parser's padding included).
    struct Line {
        QByteArrayView bytes;
        qsizetype readable;
    };

private:
    struct LookBack;

    void readLines(int fd, const std::function<void(std::span<const Line>)>& deliver);
    void fold(std::span<const Line> lines, TranscriptBatch& batch);
    void remember(const QList<ToolUse>& uses);
    LookBack lookBack(int fd, quint64 before) const;
    void skipLongLine() const;

    QUrl url_;
    QString path_;
    QString slug_;
    std::optional<quint64> offset_;
    quint64 window_;
    qint64 chunk_;
    qint64 lineLimit_;
    bool discarding_ = false;  // inside a line longer than the limit, up to its line feed
    qint64 lookBackPeak_ = 0;

    QHash<QString, ToolUse> toolUses_;
    std::deque<QString> toolUseOrder_;
    QSet<QString> unanswered_;
};

}  // namespace vireko
