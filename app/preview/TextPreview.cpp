#include "app/preview/TextPreview.h"

#include "app/preview/ClosedDocument.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace vireko {

TextPreview::TextPreview(const QString& path, PreviewKind kind, QWidget* parent)
    : PreviewContent(parent), path_(path), kind_(kind), editor_(new QTextEdit(this))
{
    setObjectName(QStringLiteral("text"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor_);
    editor_->setDocument(new ClosedDocument(editor_));
    editor_->setReadOnly(true);
    editor_->setUndoRedoEnabled(false);
    editor_->setAcceptRichText(false);
    editor_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (kind != PreviewKind::markdown) {
        editor_->setLineWrapMode(kind == PreviewKind::code ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
        editor_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    }

    if (kind == PreviewKind::markdown && QFileInfo(path).size() <= maxMarkdown) {
        const TextChunk all = readTextChunk(path, 0, maxMarkdown);
        if (all.failed) return;
        editor_->document()->setMarkdown(all.text);
        next_ = all.next;
        atEnd_ = true;
        valid_ = true;
        toStart();
        return;
    }
    if (kind == PreviewKind::markdown) {
        kind_ = PreviewKind::text;
        editor_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    }
    atEnd_ = false;
    valid_ = readMore();
    if (!valid_) return;
    toStart();
    connect(editor_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        const QScrollBar* bar = editor_->verticalScrollBar();
        // Within a page of the end: the next piece.
        if (!atEnd_ && value >= bar->maximum() - bar->pageStep()) readMore();
    });
}

void TextPreview::toStart()
{
    // The editor's cursor sat where the text went in and moved along to its end; the view would follow it
    // there the moment it is laid out. A document opens at its beginning.
    editor_->setTextCursor(QTextCursor(editor_->document()));
    editor_->verticalScrollBar()->setValue(0);
}

bool TextPreview::readMore()
{
    if (atEnd_) return false;
    const TextChunk chunk = readTextChunk(path_, next_, chunkBytes);
    // Text has no NUL characters: a file whose first piece does is binary, whatever its name says.
    if (chunk.failed || (next_ == 0 && chunk.text.contains(QChar(0)))) {
        atEnd_ = true;
        return false;
    }
    // Appended at the end without moving the reader's place.
    QScrollBar* bar = editor_->verticalScrollBar();
    const int value = bar->value();
    QTextCursor cursor(editor_->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(chunk.text);
    bar->setValue(value);
    next_ = chunk.next;
    atEnd_ = chunk.atEnd;
    return true;
}

}  // namespace vireko
