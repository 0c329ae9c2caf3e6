// Painting the shelf's item cards.
#include "app/items/ThumbnailCard.h"

#include "app/canvas/TabularText.h"
#include "app/canvas/PaintThreads.h"
#include "app/canvas/TextCache.h"
#include "app/canvas/BlurredShape.h"
#include "app/canvas/Icons.h"
#include "app/canvas/PainterPath.h"
#include "app/canvas/ShelfStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vireko::ThumbnailCard {

namespace {

// The clip, the outline and the selection ring all start from this radius. A stroke drawn inside
// the card takes its own inset off the radius, so that the curves stay concentric.
constexpr double corner = ShelfStyle::cardCorner;
constexpr double inset = ShelfMetrics::badgeInset;
constexpr double badgeSide = ShelfMetrics::badgeHeight;
// From left to right the version badge holds padding, glyph, gap, text and padding: 7 + 10 + 3 +
// text + 7, so it is 27 wider than its count. versionBadgeRect and paintVersionBadge each add
// these up and have to stay in step.
constexpr double versionPadding = 7;
constexpr double versionGlyph = 10;
constexpr double versionGap = 3;
constexpr double kindGlyph = 11;

QString icon(const char* name)
{
    return u":/items/icons/"_s + QLatin1StringView(name) + u".svg"_s;
}

QString countText(qsizetype count)
{
    // versionBadgeRect measures this string and paintVersionBadge draws it. Both have to take it
    // from here, or the count would not match the space kept for it.
    return QString::number(count);
}

QPainterPath rounded(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Ground, picture or symbol, clipped to the card.
void paintContent(QPainter& painter, const ShelfItem& item, const QRectF& card, const QImage& image)
{
    painter.save();
    // IntersectClip narrows the clip the painter already has instead of replacing it, so what the
    // surroundings cut off stays cut off. The restore at the end lifts the card's clip again
    // before the title and badges are drawn.
    painter.setClipPath(rounded(card, corner), Qt::IntersectClip);
    painter.fillRect(card, ShelfStyle::thumbnailFill());
    if (!image.isNull() && image.width() > 0 && image.height() > 0) {
        const QSizeF pixels = image.deviceIndependentSize();
        const QRectF target = imageRect(pixels, card.size()).translated(card.topLeft());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image);
    } else {
        const double side = symbolSize(card.size());
        Icons::paint(painter, cardSymbol(item.kind), card, QSizeF(side, side),
                     ShelfStyle::placeholderGlyph());
    }
    painter.restore();
}

void paintTitle(QPainter& painter, const QString& title, const QRectF& card)
{
    // The capsule comes in card coordinates and is moved to the card's corner, because bitmap
    // draws the card away from the origin. Pen, brush and font stay changed on return, so callers
    // set their own before they draw on.
    const QRectF capsule = titleCapsule(title, card.size()).translated(card.topLeft());
    painter.setPen(Qt::NoPen);
    painter.setBrush(ShelfStyle::badgeShadow());
    const QPainterPath shape = capsulePath(capsule);
    PaintThreads::inSlices(painter, capsule, [&] { painter.drawPath(shape); });
    const QRectF text =
        capsule.adjusted(ShelfMetrics::badgePadding.width, ShelfMetrics::badgePadding.height,
                         -ShelfMetrics::badgePadding.width, -ShelfMetrics::badgePadding.height);
    painter.setFont(ShelfStyle::captionFont());
    painter.setPen(ShelfStyle::badgeText());
    // The half point of slack keeps a title that just fits from being shortened by a rounding
    // error.
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     TextCache::elided(ShelfStyle::captionFont(), title, Qt::ElideMiddle, text.width() + 0.5));
}

void paintKindBadge(QPainter& painter, ShelfItemKind kind, const QPointF& origin)
{
    const QString symbol = badgeSymbol(kind);
    if (symbol.isEmpty()) return;
    const QRectF circle = kindBadgeRect().translated(origin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ShelfStyle::badgeBackground());
    painter.drawEllipse(circle);
    Icons::paint(painter, symbol, circle, QSizeF(kindGlyph, kindGlyph), ShelfStyle::badgeText());
}

}  // namespace

void paintVersionBadge(QPainter& painter, qsizetype count, bool hovering)
{
    // The badge node calls this on its own, outside paint, so the painter is saved and
    // antialiasing turned on here as well.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF badge = versionBadgeRect(count);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hovering ? ShelfStyle::black(0.85) : ShelfStyle::badgeBackground());
    painter.drawPath(capsulePath(badge));
    if (hovering) {
        painter.setPen(QPen(ShelfStyle::white(0.35), 1));
        painter.setBrush(Qt::NoBrush);
        // A pen 1 wide is centred on its path; moved in by 0.5, the outline lies wholly inside the
        // badge.
        painter.drawPath(capsulePath(badge.adjusted(0.5, 0.5, -0.5, -0.5)));
    }
    const QRectF glyph(badge.x() + versionPadding, badge.y(), versionGlyph, badge.height());
    Icons::paint(painter, icon("square-on-square"), glyph, QSizeF(versionGlyph, versionGlyph),
                 ShelfStyle::badgeText());
    painter.setPen(ShelfStyle::badgeText());
    // The width left here is the badge's less 27, which is the rounded-up text width that
    // versionBadgeRect measured.
    const QRectF text(glyph.right() + versionGap, badge.y(),
                      badge.right() - versionPadding - glyph.right() - versionGap, badge.height());
    TabularText::draw(painter, text, Qt::AlignLeft | Qt::AlignVCenter, ShelfStyle::countFont(), countText(count));
    painter.restore();
}

namespace {

void paintDot(QPainter& painter, const QRectF& dot)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(ShelfStyle::accent());
    painter.drawEllipse(dot);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ShelfStyle::cardShadow(), ShelfMetrics::cardStroke));
    // Half the stroke's width is taken off each side, so the outline does not make the dot larger
    // than dotRect says.
    const double half = ShelfMetrics::cardStroke / 2;
    painter.drawEllipse(dot.adjusted(half, half, -half, -half));
}

}  // namespace

QString cardSymbol(ShelfItemKind kind)
{
    // There is no default label, so a compiler that warns about enum switches points out a kind
    // added later. The return after the switch covers a value outside the enumerators.
    switch (kind) {
        case ShelfItemKind::image:
            return icon("photo");
        case ShelfItemKind::html:
            return icon("globe");
        case ShelfItemKind::pdf:
            return icon("doc-richtext");
        case ShelfItemKind::document:
            return icon("doc-text");
        case ShelfItemKind::video:
            return icon("film");
        case ShelfItemKind::audio:
            return icon("waveform");
        case ShelfItemKind::artifact:
            return icon("sparkles-rectangle-stack");
        case ShelfItemKind::file:
            return icon("doc");
    }
    return icon("doc");
}

QString badgeSymbol(ShelfItemKind kind)
{
    switch (kind) {
        case ShelfItemKind::image:
            return {};
        case ShelfItemKind::video:
            return icon("play-fill");
        case ShelfItemKind::artifact:
            return icon("sparkles");
        // Kinds without a badge symbol of their own reuse the card's, so a new kind gets its badge
        // through cardSymbol.
        default:
            return cardSymbol(kind);
    }
}

double symbolSize(QSizeF card)
{
    // Only the card's height counts: the symbol grows with it up to the fixed maximum, and a
    // narrow card does not make it smaller.
    return std::min(ShelfMetrics::placeholderGlyphMax, ShelfMetrics::placeholderGlyphShare * card.height());
}

QRectF imageRect(QSizeF image, QSizeF card)
{
    // An empty picture would divide by zero below; it gives an empty rectangle instead.
    if (image.width() <= 0 || image.height() <= 0) return {};
    // The larger of the two ratios fills the card both ways. A 400 x 200 picture on a 100 x 100
    // card gives max(0.25, 0.5) = 0.5, so it is drawn 200 x 100 at x = -50, with 50 cut off on
    // either side.
    const double s = std::max(card.width() / image.width(), card.height() / image.height());
    const QSizeF scaled = image * s;
    return QRectF((card.width() - scaled.width()) / 2, (card.height() - scaled.height()) / 2, scaled.width(),
                  scaled.height());
}

QRectF kindBadgeRect()
{
    return QRectF(inset, inset, badgeSide, badgeSide);
}

QRectF versionBadgeRect(qsizetype count)
{
    // Rounded up so that a fraction of a point does not cost the last digit its edge.
    const double text = std::ceil(TabularText::width(ShelfStyle::countFont(), countText(count)));
    return QRectF(inset, inset, versionPadding + versionGlyph + versionGap + text + versionPadding,
                  badgeSide);
}

QRectF dotRect(QSizeF card)
{
    const double side = ShelfMetrics::cardTitleGap;
    return QRectF(card.width() - ShelfMetrics::cardInset - side, ShelfMetrics::cardInset, side, side);
}

QRectF titleCapsule(const QString& title, QSizeF card, bool* cut)
{
    const QFontMetricsF metrics(ShelfStyle::captionFont());
    const double pad = ShelfMetrics::badgePadding.width;
    const double padV = ShelfMetrics::badgePadding.height;
    const double measured = std::ceil(TextCache::advance(ShelfStyle::captionFont(), title));
    // On a card too narrow for insets and padding the room is 0, not negative, and the capsule
    // shrinks to its padding. With room for 80, a title measuring 65.2 takes 66 and is not cut;
    // one of 95 takes 80 and sets cut.
    const double room = std::max(0.0, card.width() - 2 * inset - 2 * pad);
    const double width = std::min(room, measured);
    const double height = std::ceil(metrics.height());
    if (cut) *cut = measured > room;
    // The capsule is placed up from the bottom edge, so a taller font moves its top and not its
    // distance from the edge.
    return QRectF(inset, card.height() - inset - (height + 2 * padV), width + 2 * pad, height + 2 * padV);
}

void paint(QPainter& painter, const ShelfItem& item, QSizeF size, const QImage& image, const Look& look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(QPointF(), size);
    // The picture clipped to the card and its outline, many rows of pixels and no text.
    PaintThreads::throughPool(painter, [&] {
        paintContent(painter, item, card, image);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(look.hovering ? ShelfStyle::cardOutline() : ShelfStyle::hairline(), 1));
        painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), corner - 0.5, corner - 0.5);
    });
    if (look.showsTitle) paintTitle(painter, item.title, card);
    // Both badges sit in the same corner, so at most one is drawn. An image without showsVersions
    // gets neither, which leaves the corner free for a badge node.
    if (look.showsVersions)
        paintVersionBadge(painter, item.versionCount(), look.badgeHovering);
    else if (item.kind != ShelfItemKind::image)
        paintKindBadge(painter, item.kind, QPointF());
    if (look.dot) paintDot(painter, dotRect(size));
    painter.restore();
}

void paintRing(QPainter& painter, QSizeF size, const QColor& accent)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const QRectF card(QPointF(), size);
    // The 3 wide stroke centred at 1.5 covers the outermost 3 points. The dark line centred at 3.5
    // covers the next one, from 3 to 4, so the two touch without overlapping.
    painter.setPen(QPen(accent, 3));
    painter.drawRoundedRect(card.adjusted(1.5, 1.5, -1.5, -1.5), corner - 1.5, corner - 1.5);
    painter.setPen(QPen(ShelfStyle::black(0.5), 1));
    painter.drawRoundedRect(card.adjusted(3.5, 3.5, -3.5, -3.5), corner - 3.5, corner - 3.5);
    painter.restore();
}

QImage bitmap(const ShelfItem& item, QSizeF size, const QImage& image, bool showsTitle, bool dot,
              double margin, double devicePixelRatio)
{
    const QSizeF whole(size.width() + 2 * margin, size.height() + 2 * margin);
    // The margin is added on both sides before scaling: a 160 x 100 card with margin 20 at ratio 2
    // gives 200 x 140 points, or 400 x 280 pixels. With the ratio set on the image, the drawing
    // below stays in points.
    QImage out((whole * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(devicePixelRatio);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(QPointF(margin, margin), size);
    // The shadow falls 5 pt below the card; the opaque body under the card keeps its translucent ground dark.
    BlurredShape::paintRoundedShadow(painter, card.translated(0, 5), corner, 10, ShelfStyle::black(0.45));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPath(rounded(card, corner));
    paintContent(painter, item, card, image);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ShelfStyle::hairline(), 1));
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), corner - 0.5, corner - 0.5);
    if (showsTitle) paintTitle(painter, item.title, card);
    // Badge and dot are placed relative to the card, so they are moved in by the margin. The
    // version count and the hover outline are not part of the bitmap.
    if (item.kind != ShelfItemKind::image) paintKindBadge(painter, item.kind, card.topLeft());
    if (dot) paintDot(painter, dotRect(size).translated(card.topLeft()));
    return out;
}

}  // namespace vireko::ThumbnailCard
