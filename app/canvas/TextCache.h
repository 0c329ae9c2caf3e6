// Remembered text measures for labels painted at every frame: the cut form and the advance of a string in a
// font, so that an animation or a scroll does not lay the same captions out again for each frame. Main
// thread only; the store is bounded and starts afresh when it fills.
#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <functional>

class QPainter;

namespace vireko::TextCache {

// QFontMetricsF::elidedText(text, mode, width) in `font`.
QString elided(const QFont& font, const QString& text, Qt::TextElideMode mode, double width);
// QFontMetricsF::horizontalAdvance(text) in `font`.
double advance(const QFont& font, const QString& text);
// How many characters of `text` the first line of a wrapped layout at `width` holds (a QTextLayout line).
int firstLineLength(const QFont& font, const QString& text, double width);

// Draws what `paint` draws into a box of `box`'s size (in the box's own coordinates, origin at its top-left)
// from a picture kept under `key` at the painter's device scale, made once. `key` names everything `paint`
// draws (text, font, colour, alignment). Where the painter turns or shears, `paint` draws directly.
void draw(QPainter& painter, const QRectF& box, const QString& key,
          const std::function<void(QPainter&, const QRectF&)>& paint);
// A line of text in `font` and `color`, placed in `box` by `flags`, drawn as above.
void drawText(QPainter& painter, const QRectF& box, int flags, const QFont& font, const QColor& color,
              const QString& text);

}  // namespace vireko::TextCache
