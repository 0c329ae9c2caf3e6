/*
 * Keeps the full name apart from the text the label shows, and cuts that text anew when the name,
 * the width or the font changes. Size hints are measured from the full name, so a cut text never
 * shrinks the label further.
 */
#include "app/preview/NameLabel.h"

#include <QEvent>
#include <QFontMetrics>

namespace vireko {

namespace {

// The widest a name asks to be: beyond this it is cut even where there is room.
constexpr int widestHint = 600;

}  // namespace

NameLabel::NameLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // Layouts may give it any width, whatever its hint says.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void NameLabel::setName(const QString& name)
{
    name_ = name;
    setToolTip(name);
    setAccessibleName(name);
    elide();
    updateGeometry();
}

QSize NameLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QMargins m = contentsMargins();
    // A name 900 pixels wide asks for 600 plus margins.
    return {std::min(metrics.horizontalAdvance(name_), widestHint) + m.left() + m.right(),
            metrics.height() + m.top() + m.bottom()};
}

QSize NameLabel::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void NameLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void NameLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) elide();
}

void NameLabel::elide()
{
    const QString shown =
        QFontMetrics(font()).elidedText(name_, Qt::ElideMiddle, std::max(0, contentsRect().width()));
    // Setting a label's text can start another layout pass, so an unchanged text is left alone.
    if (shown != text()) QLabel::setText(shown);
}

}  // namespace vireko
