// Remembered text measures for labels painted at every frame: the cut form and the advance of a string in a
// font, so that an animation or a scroll does not lay the same captions out again for each frame. Main
// thread only; the store is bounded and starts afresh when it fills.
#pragma once

#include <QFont>
#include <QString>

namespace vireko::TextCache {

// QFontMetricsF::elidedText(text, mode, width) in `font`.
QString elided(const QFont& font, const QString& text, Qt::TextElideMode mode, double width);
// QFontMetricsF::horizontalAdvance(text) in `font`.
double advance(const QFont& font, const QString& text);
// How many characters of `text` the first line of a wrapped layout at `width` holds (a QTextLayout line).
int firstLineLength(const QFont& font, const QString& text, double width);

}  // namespace vireko::TextCache
