/*
 * Paints the compare card's canvas and version strip from a CompareState, and converts between raw
 * RGBA images and Qt's. Pictures::sync() holds converted copies by version index, and the painting
 * takes its pictures from there, so it has to run after the state's images change. Version i - 1
 * is drawn against version i: overlayRects() places the pair, paintWipe() shows the earlier one
 * left of a movable split, and differenceLayer() makes the image that paintDifference() draws.
 * When a size is unknown, each picture is fitted on its own.
 */
#include "app/compare/CompareCanvas.h"

#include "app/canvas/ShelfStyle.h"
#include "core/compare/CompareStrip.h"
#include "core/compare/CompareText.h"
#include "core/motion/ShelfMetrics.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QSvgRenderer>

namespace vireko::CompareCanvas {

namespace {

QRectF qt(const Rect& r)
{
    return QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height);
}

std::optional<Size> pixelSize(const CompareState& state, int i)
{
    // The size recorded in the entry comes first, so a pair can be placed before its images are
    // loaded; a loaded image's size is the fallback. An index outside the entries, such as -1 for
    // the version before the first, has no size.
    if (i < 0 || i >= state.entries().size()) return std::nullopt;
    if (const auto& pixels = state.entries().at(i).pixels) return pixels;
    if (const auto it = state.images().constFind(i); it != state.images().cend())
        return Size{double(it->width), double(it->height)};
    return std::nullopt;
}

void drawImage(QPainter& p, const QImage& image, const QRectF& target)
{
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, image);
    p.restore();
}

// Version i in the rectangle of the pair when there is one, else fitted to the area.
void drawPlaced(QPainter& p, const Pictures& pictures, int i, const std::optional<QRectF>& rect,
                const QRectF& area)
{
    // A version without a converted picture draws nothing.
    const QImage* image = pictures.at(i);
    if (!image) return;
    drawImage(p, *image, rect ? *rect : fitted(QSizeF(image->size()), area));
}

void paintHandle(QPainter& p, const QPointF& centre)
{
    const double d = ShelfMetrics::wipeHandle;
    const QRectF circle(centre.x() - d / 2, centre.y() - d / 2, d, d);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ShelfStyle::wipeShade());
    p.drawEllipse(circle);
    // The ring lies inside the circle's edge.
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(circle.adjusted(1, 1, -1, -1));
    const double s = ShelfStyle::wipeIconSize + 1;
    p.drawImage(
        QRectF(centre.x() - s / 2, centre.y() - s / 2, s, s),
        icon(QStringLiteral(":/compare/icons/arrow-left-and-right.svg"), s, p.device()->devicePixelRatioF()));
    p.restore();
}

struct DotLook {
    double diameter;
    double alpha;
};

DotLook dotLook(int id, int index)
{
    // The shown version gets the large opaque dot. With index 2, dots 0 and 1 are small at opacity
    // 0.5, and dot 3 is small at 0.28.
    if (id == index) return {ShelfMetrics::compareStripLarge, 1.0};
    return {ShelfMetrics::compareStripSmall, id < index ? 0.5 : 0.28};
}

}  // namespace

QImage icon(const QString& resource, double side, qreal dpr)
{
    // Rendered once per size; the symbols are white and tinted by the painter's opacity where needed.
    static QHash<QString, QImage> cache;
    // The side and the pixel ratio are part of the key, so one symbol at two scales is kept twice.
    // Entries stay for the life of the program, so pass a few fixed sizes and not an animated one.
    const QString key = resource + QString::number(side) + u'@' + QString::number(dpr);
    if (const auto it = cache.constFind(key); it != cache.cend()) return *it;
    // A side of 13 at a ratio of 1.5 is 19.5, rounded to 20 pixels. The minimum of 1 keeps the
    // image paintable.
    const int px = qMax(1, qRound(side * dpr));
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, px, px));
    painter.end();
    // Set after painting, so the render above works in raw pixels; from here on the image measures
    // about `side` logical units.
    image.setDevicePixelRatio(dpr);
    cache.insert(key, image);
    return image;
}

void Pictures::sync(const QMap<int, CompareImage>& images)
{
    // Built afresh, so versions missing from `images` drop out. Each entry holds a share of its
    // source bytes, so their address cannot be reused while it lives, and comparing pointers is
    // enough to recognise them.
    QHash<int, std::pair<QByteArray, QImage>> next;
    for (auto it = images.cbegin(); it != images.cend(); ++it) {
        const auto old = images_.constFind(it.key());
        // The same shared bytes are the same picture: no need to convert again.
        if (old != images_.cend() && old->first.constData() == it->rgba.constData())
            next.insert(it.key(), *old);
        else if (it->isValid())
            next.insert(it.key(), {it->rgba, toQImage(*it)});
    }
    images_ = std::move(next);
}

const QImage* Pictures::at(int id) const
{
    // The pointer is good only until the next sync(), which replaces the map.
    const auto it = images_.constFind(id);
    return it == images_.cend() ? nullptr : &it->second;
}

QImage toQImage(const CompareImage& image)
{
    if (!image.isValid()) return {};
    // This QImage only borrows the bytes, with rows of width * 4 and no padding. The conversion to
    // another format makes a copy that owns its pixels, so the result may outlive `image`.
    const QImage view(reinterpret_cast<const uchar*>(image.rgba.constData()), int(image.width),
                      int(image.height), int(image.width * 4), QImage::Format_RGBA8888);
    return view.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

CompareImage fromQImage(const QImage& image)
{
    if (image.isNull()) return {};
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    CompareImage result{rgba.width(), rgba.height(), {}};
    result.rgba.reserve(int(result.width * result.height * 4));
    // Copied row by row at width * 4 bytes, so any padding in the QImage's rows is left out and
    // they lie end to end, as toQImage() reads them.
    for (int y = 0; y < rgba.height(); ++y)
        result.rgba.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), rgba.width() * 4);
    return result;
}

QRectF fitted(QSizeF image, const QRectF& space)
{
    // Small images are scaled up as well as large ones down: 400 by 200 in an inner space of 200
    // by 200 becomes 200 by 100, centred. An empty image, or no room left inside the padding,
    // gives an empty rectangle.
    const QRectF inner = space.adjusted(imagePadding, imagePadding, -imagePadding, -imagePadding);
    if (image.isEmpty() || inner.width() <= 0 || inner.height() <= 0) return {};
    const QSizeF size = image.scaled(inner.size(), Qt::KeepAspectRatio);
    return QRectF(inner.center().x() - size.width() / 2, inner.center().y() - size.height() / 2, size.width(),
                  size.height());
}

std::optional<CompareGeometry::Overlay> overlayRects(const CompareState& state, const QRectF& area)
{
    const int i = state.index();
    const auto a = pixelSize(state, i - 1);
    const auto b = pixelSize(state, i);
    // At index 0 there is no earlier version, so there is no pair and callers fall back to
    // fitted(), which uses the same padding.
    if (!a || !b) return std::nullopt;
    const QRectF box = area.adjusted(imagePadding, imagePadding, -imagePadding, -imagePadding);
    return CompareGeometry::overlay(*a, *b, Rect(box.x(), box.y(), box.width(), box.height()));
}

QRectF capsuleRect(const QString& text, const QPointF& topLeft)
{
    // Has to be the font paintCapsule() draws with, or the text would not fit its capsule.
    const QFontMetricsF metrics(ShelfStyle::countFont());
    const Size pad = ShelfMetrics::compareLabelPadding;
    return QRectF(topLeft,
                  QSizeF(metrics.horizontalAdvance(text) + 2 * pad.width, metrics.height() + 2 * pad.height));
}

void paintCapsule(QPainter& p, const QString& text, const QRectF& rect)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ShelfStyle::labelBackground());
    p.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    p.setFont(ShelfStyle::countFont());
    p.setPen(ShelfStyle::badgeText());
    p.drawText(rect, Qt::AlignCenter, text);
    p.restore();
}

void paintStep(QPainter& p, const QRectF& area, const CompareState& state, const Pictures& pictures)
{
    drawPlaced(p, pictures, state.index(), std::nullopt, area);
}

void paintWipe(QPainter& p, const QRectF& area, const CompareState& state, const Pictures& pictures)
{
    const int i = state.index();
    // The wipe is a fraction of the width: 0.25 of an area 400 wide puts the divider 100 from its
    // left edge.
    const double split = state.wipe() * area.width();
    const auto pair = overlayRects(state, area);
    const auto rectA = pair ? std::optional(qt(pair->a)) : std::nullopt;
    const auto rectB = pair ? std::optional(qt(pair->b)) : std::nullopt;

    // The shown version goes down first and the earlier one over it, clipped to the left of the
    // split. IntersectClip keeps a clip the caller has already set.
    drawPlaced(p, pictures, i, rectB, area);
    p.save();
    p.setClipRect(QRectF(area.x(), area.y(), split, area.height()), Qt::IntersectClip);
    drawPlaced(p, pictures, i - 1, rectA, area);
    p.restore();

    const double x = area.x() + split;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // A soft shadow on both sides keeps the divider visible over white.
    for (int spread = 3; spread >= 1; --spread) {
        // The three rectangles overlap, so the shade builds up towards the divider: about 0.13 in
        // the outermost pixel and 0.35 right beside it.
        p.setBrush(ShelfStyle::black(0.4 / 3));
        p.drawRect(QRectF(x - 1 - spread, area.y(), 2 + 2 * spread, area.height()));
    }
    p.setBrush(Qt::white);
    p.drawRect(QRectF(x - 1, area.y(), 2, area.height()));
    p.restore();
    paintHandle(p, QPointF(x, area.center().y()));

    const QString left = CompareText::versionTag(i - 1);
    const QString right = CompareText::versionTag(i);
    paintCapsule(p, left, capsuleRect(left, area.topLeft() + QPointF(capsuleMargin, capsuleMargin)));
    // Measured at the origin first, because the width must be known before the right edge can be
    // placed.
    QRectF r = capsuleRect(right, QPointF());
    r.moveTopRight(area.topRight() + QPointF(-capsuleMargin, capsuleMargin));
    paintCapsule(p, right, r);
}

QImage differenceLayer(const CompareState& state, const Pictures& pictures, const QRectF& area, qreal dpr)
{
    const QSize size(qMax(1, qRound(area.width() * dpr)), qMax(1, qRound(area.height() * dpr)));
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    // The difference mode works against whatever lies beneath, so the pair gets an image of its
    // own. On opaque black the earlier version lands unchanged; then a channel of 200 over 180
    // leaves 20.
    layer.fill(Qt::black);
    // Laid out from the origin, so the layer depends on the area's size and not on its position.
    const QRectF local(QPointF(), area.size());
    const auto pair = overlayRects(state, local);
    QPainter p(&layer);
    const int i = state.index();
    drawPlaced(p, pictures, i - 1, pair ? std::optional(qt(pair->a)) : std::nullopt, local);
    // |shown − earlier| per channel: unchanged pixels stay black.
    p.setCompositionMode(QPainter::CompositionMode_Difference);
    drawPlaced(p, pictures, i, pair ? std::optional(qt(pair->b)) : std::nullopt, local);
    return layer;
}

void paintDifference(QPainter& p, const QRectF& area, const CompareState& state, const QImage& layer)
{
    // Drawn at its own size, so the layer must have been made for an area of this size.
    p.drawImage(area.topLeft(), layer);
    const QString caption = CompareText::differenceCaption(state.index());
    paintCapsule(p, caption, capsuleRect(caption, area.topLeft() + QPointF(capsuleMargin, capsuleMargin)));
}

void paintStrip(QPainter& p, const QRectF& strip, const CompareState& state, DotMotion motion,
                const QTimeZone& zone)
{
    const auto& entries = state.entries();
    const int n = int(entries.size());
    const auto layout = CompareStrip::layout(strip.width(), n);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ShelfStyle::compareStripFill());
    p.drawRect(QRectF(strip.x() + layout.trackFrom, strip.y() + CompareStrip::trackTop,
                      layout.trackTo - layout.trackFrom, 1));

    // Decided once for the whole strip, so its times share one form.
    const bool seconds = CompareText::sharesMinute(entries);
    const QFont caption = ShelfStyle::captionFont();
    const QFont small = ShelfStyle::smallFont();
    const double captionHeight = QFontMetricsF(caption).height();
    const double smallHeight = QFontMetricsF(small).height();
    // Clamped, so a progress outside 0 to 1 cannot carry a dot's size or opacity past its two
    // looks. Halfway from version 1 to 2, dot 1 is at 0.75, dot 2 at 0.64, and dot 3 stays at
    // 0.28.
    const double t = std::clamp(motion.progress, 0.0, 1.0);
    for (const CompareEntry& e : entries) {
        // The entry's id doubles as its cell number, so ids must run from 0 in the strip's order
        // and match state.index().
        const double cx = strip.x() + CompareStrip::cellCentre(strip.width(), n, e.id);
        const DotLook before = dotLook(e.id, motion.from);
        const DotLook now = dotLook(e.id, state.index());
        const double d = before.diameter + (now.diameter - before.diameter) * t;
        const double alpha = before.alpha + (now.alpha - before.alpha) * t;
        const double cy = strip.y() + CompareStrip::dotRow / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(ShelfStyle::white(alpha));
        p.drawEllipse(QPointF(cx, cy), d / 2, d / 2);

        // The labels change at once with the index; only the dots are blended.
        const bool shown = e.id == state.index();
        const QRectF numberRect(cx - layout.cell / 2,
                                strip.y() + CompareStrip::dotRow + CompareStrip::cellSpacing, layout.cell,
                                captionHeight);
        p.setFont(caption);
        p.setPen(shown ? ShelfStyle::primaryText() : ShelfStyle::tertiaryText());
        p.drawText(numberRect, Qt::AlignHCenter | Qt::AlignTop, CompareText::versionTag(e.id));

        QColor timeColour = ShelfStyle::tertiaryText();
        // The time of a version not shown is fainter than its number: three quarters of the
        // tertiary colour's own opacity.
        if (!shown) timeColour.setAlphaF(timeColour.alphaF() * 0.75f);
        const QRectF timeRect(numberRect.x(), numberRect.bottom() + CompareStrip::cellSpacing, layout.cell,
                              smallHeight);
        p.setFont(small);
        p.setPen(timeColour);
        p.drawText(timeRect, Qt::AlignHCenter | Qt::AlignTop, CompareText::stripTime(e, seconds, zone));
    }
    p.restore();
}

}  // namespace vireko::CompareCanvas
