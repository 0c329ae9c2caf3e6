/*
 * Renders the glow around a shape to a bitmap once and draws it from a shared cache afterwards.
 * Halo::paint() forms a key from the lit outline, the blur radius and the pixel ratio, renders
 * only when the cache has no match, and stretches the result by the spread. Opacity and spread can
 * therefore animate without a new render. RestLine draws the line itself, without the cache.
 */
#include "app/drawer/Halo.h"

#include "app/canvas/BlurredShape.h"
#include "app/canvas/PainterPath.h"
#include "app/canvas/ShelfStyle.h"
#include "core/motion/AlphaBlur.h"
#include "core/motion/GlowGeometry.h"

#include <QPainter>
#include <cmath>

namespace vireko {

namespace GlowImage {

// Gives nothing when there is no layout or an image cannot be made. Both masks are drawn in the
// same frame at the same scale, so they can be combined pixel by pixel.
std::optional<GlowBitmap> render(const QPainterPath& core, const QRectF& lit, double radius, double scale,
                                 const QColor& color)
{
    const auto layout = vireko::GlowImage::layout(fromQt(core.boundingRect()), fromQt(lit), radius, scale);
    if (!layout) return std::nullopt;
    const QRectF frame = toQt(layout->frame);
    const QImage coreAlpha =
        BlurredShape::alpha(core, frame, scale, AlphaBlur::sigmaForShadowBlur(layout->coreBlur));
    QPainterPath oval;
    oval.addEllipse(toQt(layout->bloom));
    const QImage bloomAlpha =
        BlurredShape::alpha(oval, frame, scale, AlphaBlur::sigmaForShadowBlur(layout->bloomBlur));
    if (coreAlpha.isNull() || bloomAlpha.isNull()) return std::nullopt;
    // The bloom in normal blending over the core: a = core + bloom × 0.56 × (1 − core).
    QImage combined(coreAlpha.size(), QImage::Format_Alpha8);
    for (int y = 0; y < combined.height(); ++y) {
        const uchar* c = coreAlpha.constScanLine(y);
        const uchar* b = bloomAlpha.constScanLine(y);
        uchar* out = combined.scanLine(y);
        for (int x = 0; x < combined.width(); ++x) {
            // A core of 0.5 under a full bloom gives 0.5 + 0.56 × 0.5 = 0.78, stored as 199.
            const double a = c[x] / 255.0 + b[x] / 255.0 * GlowGeometry::bloomOpacity * (1 - c[x] / 255.0);
            out[x] = static_cast<uchar>(std::lround(std::clamp(a, 0.0, 1.0) * 255));
        }
    }
    GlowBitmap bitmap{BlurredShape::colourise(combined, color), frame};
    if (bitmap.image.isNull()) return std::nullopt;
    bitmap.image.setDevicePixelRatio(scale);
    return bitmap;
}

}  // namespace GlowImage

HaloCache& HaloCache::shared()
{
    static HaloCache cache;
    return cache;
}

// The pointer leads into the hash, so it must be used before the next insert().
const GlowBitmap* HaloCache::find(const Key& key) const
{
    auto it = entries_.constFind(key);
    return it == entries_.constEnd() ? nullptr : &*it;
}

const GlowBitmap& HaloCache::insert(const Key& key, GlowBitmap bitmap)
{
    // A full cache is emptied as a whole, which keeps it bounded without tracking use; the
    // outlines still on screen are rendered again when next painted.
    if (entries_.size() >= limit) entries_.clear();
    return *entries_.insert(key, std::move(bitmap));
}

size_t qHash(const HaloCache::Key& key, size_t seed)
{
    // + 0.0 turns a negative zero into zero, so the two hash alike as they compare equal.
    auto h = [](double v) { return ::qHash(v + 0.0); };
    size_t s = qHashMulti(seed, key.shape, h(key.radius), h(key.pixels));
    for (double v : key.outline) s = qHashMulti(s, h(v));
    for (double v : key.lit) s = qHashMulti(s, h(v));
    return s;
}

QRectF Halo::litRect() const
{
    double core = strength.core;
    // A bare line's core is held to three times its thin side. For a line of 60 × 4 with a core of
    // 40 at scale 1 that is 12, so the height grows by 4 each way and the lit area is 60 × 12.
    if (bare) core = std::min(core, 3 * std::min(rect.width(), rect.height()));
    const double c = core * scale;
    const double gx = std::max(c - rect.width(), 0.0) / 2;
    const double gy = std::max(c - rect.height(), 0.0) / 2;
    return rect.adjusted(-gx, -gy, gx, gy);
}

// A function cannot be compared, so shapeName stands for it: shapes that differ within equal boxes
// need different names. The radius is rounded to halves, 7.3 to 7.5, so an animated radius needs
// few bitmaps.
HaloCache::Key Halo::key(double pixels) const
{
    const QRectF lit = litRect();
    const QRectF box = shape ? shape(lit).boundingRect() : QRectF();
    const double r = strength.radius * scale;
    return {shapeName,
            {box.x(), box.y(), box.width(), box.height()},
            {lit.x(), lit.y(), lit.width(), lit.height()},
            std::round(2 * r) / 2,
            pixels};
}

void Halo::paint(QPainter& painter, HaloCache& cache) const
{
    if (!shape || painter.opacity() <= 0) return;
    const double pixels = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QRectF lit = litRect();
    const HaloCache::Key k = key(pixels);
    const GlowBitmap* bitmap = cache.find(k);
    if (!bitmap) {
        // Rendered with the key's rounded radius, so the bitmap fits every halo that shares the
        // key.
        auto rendered = GlowImage::render(shape(lit), lit, k.radius, pixels, ShelfStyle::accent());
        cache.countRender();
        // A failed render is not stored, so the next paint tries again.
        if (!rendered) return;
        bitmap = &cache.insert(k, std::move(*rendered));
    }
    const Size factors = GlowGeometry::spreadScale(spread, fromQt(lit), strength.radius * scale);
    const QRectF f = bitmap->frame;
    const QPointF c = f.center();
    // Stretched about the centre: a frame 100 wide at a factor of 1.1 grows by 5 at each side.
    const QRectF target(c.x() - f.width() * factors.width / 2, c.y() - f.height() * factors.height / 2,
                        f.width() * factors.width, f.height() * factors.height);
    painter.drawImage(target, bitmap->image);
}

namespace RestLine {

void paint(QPainter& painter, const QPainterPath& shape, double scale, double litLevel)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    // A faint soft shadow around the line, so it reads on a light screen edge too.
    BlurredShape::paintShadow(painter, shape, scale, ShelfStyle::black(0.3));
    painter.setBrush(Qt::white);
    painter.drawPath(shape);
    if (litLevel > 0) {
        // The accent is laid over the white line, so a level of 0.5 blends the two; multiplying
        // keeps the opacity the caller set.
        painter.setOpacity(painter.opacity() * std::min(litLevel, 1.0));
        painter.setBrush(ShelfStyle::accent());
        painter.drawPath(shape);
    }
    painter.restore();
}

}  // namespace RestLine

}  // namespace vireko
