// A text document: Markdown rendered, plain text as it is, source, JSON and CSV monospaced. The file is read
// a piece at a time; the next piece comes when the reader scrolls near the end.
#pragma once

#include "app/preview/PreviewContent.h"
#include "core/preview/TextChunk.h"

class QTextEdit;
class QTextDocument;

namespace vireko {

class TextPreview final : public PreviewContent {
    Q_OBJECT
public:
    // The size of one piece.
    static constexpr std::int64_t chunkBytes = 256 * 1024;
    // Markdown is rendered from one piece at most this big (larger files show as text).
    static constexpr std::int64_t maxMarkdown = 2 * 1024 * 1024;

    TextPreview(const QString& path, PreviewKind kind, QWidget* parent = nullptr);
    bool isValid() const { return valid_; }
    bool atEnd() const { return atEnd_; }
    std::int64_t readBytes() const { return next_; }
    QTextEdit* editor() const { return editor_; }
    // Reads and appends the next piece; false at the end.
    bool readMore();
    QSize preferredSize() const override { return {760, 640}; }
    PreviewKind kind() const override { return kind_; }

private:
    void toStart();

    QString path_;
    PreviewKind kind_;
    QTextEdit* editor_;
    std::int64_t next_ = 0;
    bool atEnd_ = true;
    bool valid_ = false;
};

}  // namespace vireko
