// Remembered text measures for labels painted at every frame: the cut form and the advance of a string in a
// font, so that an animation or a scroll does not lay the same captions out again for each frame. Main
// thread only; the store is bounded and starts afresh when it fills.
#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace vireko::TextCache {

// QFontMetricsF::elidedText(text, mode, width) in `font`.
QString elided(const QFont& font, const QString& text, Qt::TextElideMode mode, double width);
// QFontMetricsF::horizontalAdvance(text) in `font`.
double advance(const QFont& font, const QString& text);
// How many characters of `text` the first line of a wrapped layout at `width` holds (a QTextLayout line).
int firstLineLength(const QFont& font, const QString& text, double width);

// The drawing functions below draw from a picture kept at the painter's device scale, made once for the
// text, font, colour, placement and box; where the painter turns or shears they draw directly.
// A line of text in `font` and `color`, placed in `box` by `flags`.
void drawText(QPainter& painter, const QRectF& box, int flags, const QFont& font, const QColor& color,
              const QString& text);
// TabularText::draw and TabularText::width (digits in equal cells); the width is remembered like the measures.
void drawTabular(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QFont& font,
                 const QColor& color, const QString& text);
double tabularWidth(const QFont& font, const QString& text);

}  // namespace vireko::TextCache
