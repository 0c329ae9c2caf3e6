/*
 * Paints the pile from the back card to the front one, so nearer cards cover those behind. For
 * each card, paint sets a transform, lets the caller fill the outline, darkens it if it lies
 * behind, and strokes its edge. The front card also gets a glow beneath it and a badge or dot on
 * top. The other methods are pure functions of the public fields, so a changed field takes effect
 * at the next paint.
 */
#include "app/drawer/PeekPile.h"

#include "app/canvas/TabularText.h"

#include "app/canvas/BlurredShape.h"
#include "app/canvas/ShelfStyle.h"
#include "core/motion/Motion.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace vireko {

int PeekPile::behind() const
{
    const int limit = style == PeekPileStyle::count ? 0 : Motion::peekBehind;
    // A count of 0 or 1 gives 0, and paint still draws the front card.
    return std::min(std::max(count - 1, 0), limit);
}

QTransform PeekPile::cardTransform(int i) const
{
    // For index 0 each style yields the identity, because offset and angle are multiples of the
    // index and the stack's factor is 1.
    QTransform t;
    const double w = size.width(), h = size.height();
    switch (style) {
        case PeekPileStyle::stack: {
            const double d = Motion::stackOffset * scale * i;
            const double dx = edge == DisplayStylePosition::right ? -d : d;
            const double s = 1 - 0.03 * i;
            // Offset last, after scaling about the centre.
            t.translate(dx, -d);
            // QTransform applies the latest call to a point first, so this block reads from the
            // bottom up. For a card of 100 by 60 at index 1, the corner (0, 0) moves to (-50,
            // -30), shrinks to (-48.5, -29.1), returns to (1.5, 0.9) and is then offset.
            t.translate(w / 2, h / 2);
            t.scale(s, s);
            t.translate(-w / 2, -h / 2);
            break;
        }
        case PeekPileStyle::fan: {
            // Positive angles turn clockwise on screen (y grows downwards).
            const double angle = edge == DisplayStylePosition::left ? Motion::fanTilt * i : -Motion::fanTilt * i;
            // This corner stays still while the card turns: bottom right at the right edge, bottom
            // left otherwise.
            const QPointF anchor = edge == DisplayStylePosition::right ? QPointF(w, h) : QPointF(0, h);
            t.translate(anchor.x(), anchor.y());
            t.rotate(angle);
            t.translate(-anchor.x(), -anchor.y());
            break;
        }
        case PeekPileStyle::count:
            break;
    }
    return t;
}

double PeekPile::outlineWidth() const
{
    // At a scale of 0.4 the line would be 0.6 pt, so 0.75 is used.
    return std::max(0.75, 1.5 * scale);
}

double PeekPile::outlineOpacity(int index) const
{
    if (index == 0) return 0.8;
    return style == PeekPileStyle::stack ? 0.6 : 0.4;
}

double PeekPile::dimming(int index) const
{
    if (index == 0) return 0;
    return style == PeekPileStyle::stack ? 0.1 : 0.2;
}

bool PeekPile::showsBadge() const
{
    return style == PeekPileStyle::count && count >= 2;
}

void PeekPile::paint(QPainter& painter, const CardContent& card) const
{
    const QRectF rect(QPointF(), size);
    const double radius = Motion::pillCornerRest * scale;
    QPainterPath outline;
    outline.addRoundedRect(rect, radius, radius);
    for (int i = behind(); i >= 0; --i) {
        painter.save();
        // Combined with the painter's transform rather than replacing it, which keeps the pile
        // where the caller put it.
        painter.setTransform(cardTransform(i), true);
        if (i == 0) {
            // The accent glow behind the front card.
            QColor glow = ShelfStyle::accent();
            glow.setAlphaF(0.5f);
            BlurredShape::paintRoundedShadow(painter, rect, radius, 7 * scale, glow);
        }
        // A second save, so that whatever the callback changes on the painter is undone before the
        // outline is drawn.
        painter.save();
        if (card) card(painter, i, outline);
        // Brightness lowered by drawing black over the content.
        if (const double dim = dimming(i); dim > 0) painter.fillPath(outline, ShelfStyle::black(dim));
        painter.restore();
        // The outline inside the card's edge.
        const double lw = outlineWidth();
        QColor stroke = ShelfStyle::accent();
        stroke.setAlphaF(float(outlineOpacity(i)));
        QPen pen(stroke, lw, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Moved in by half the line width so the stroke doesn't spill over the card, with the
        // corner radius reduced equally but not below 0.
        painter.drawRoundedRect(rect.adjusted(lw / 2, lw / 2, -lw / 2, -lw / 2), std::max(radius - lw / 2, 0.0),
                                std::max(radius - lw / 2, 0.0));
        if (i == 0) {
            if (showsBadge()) {
                const QString text = ShelfStyle::countText(count);
                const QFont font = ShelfStyle::font(9 * scale, QFont::DemiBold);
                // The minimum equals the badge's height, so a short number sits in a circle. At
                // scale 1 a 12 pt text gives 20 pt; the right edge is fixed, so the badge grows to
                // the left.
                const double bw = std::max(15 * scale, TabularText::width(font, text) + 8 * scale);
                const double bh = 15 * scale;
                const QRectF badge(rect.right() - 5 * scale - bw, rect.top() + 5 * scale, bw, bh);
                painter.setPen(Qt::NoPen);
                painter.setBrush(ShelfStyle::accent());
                painter.drawRoundedRect(badge, bh / 2, bh / 2);
                painter.setPen(ShelfStyle::black(0.85));
                TabularText::draw(painter, badge, Qt::AlignCenter, font, text);
            } else {
                const double d = 8 * scale;
                const QRectF dot(rect.right() - 7 * scale - d, rect.top() + 7 * scale, d, d);
                painter.setPen(Qt::NoPen);
                painter.setBrush(ShelfStyle::accent());
                painter.drawEllipse(dot);
                const double bw = ShelfMetrics::cardStroke * scale;
                painter.setPen(QPen(ShelfStyle::cardShadow(), bw));
                painter.setBrush(Qt::NoBrush);
                painter.drawEllipse(dot.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2));
            }
        }
        painter.restore();
    }
}

}  // namespace vireko
