/*
 * Turns a path into a tinted, blurred bitmap and draws it. The two paint functions share one path:
 * work out the blur's reach, build a cache key, and on a miss run alpha to fill and blur the shape
 * and colourise to tint it. Each keeps its own static cache without a lock, so the calls must stay
 * on one thread. Sizes are in points until they are multiplied by the device pixel ratio.
 */
#include "app/canvas/BlurredShape.h"

#include "core/motion/AlphaBlur.h"

#include <QHash>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vireko::BlurredShape {

QImage alpha(const QPainterPath& path, const QRectF& frame, double scale, double sigma)
{
    const double w = frame.width() * scale;
    const double h = frame.height() * scale;
    // Written as negations so that NaN fails as well; infinite sizes must be refused before the
    // casts to int below.
    if (!(w >= 1) || !(h >= 1) || !std::isfinite(w) || !std::isfinite(h)) return {};
    QImage image(int(w), int(h), QImage::Format_Alpha8);
    if (image.isNull()) return {};
    image.fill(0);
    {
        // The block ends the painter before the blur writes to the pixels directly.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The painter applies the later call first: a point is moved by the frame's corner in
        // points, then scaled to pixels.
        painter.scale(scale, scale);
        painter.translate(-frame.topLeft());
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawPath(path);
    }
    AlphaBlur::blur(image.bits(), image.width(), image.height(), image.bytesPerLine(), sigma);
    return image;
}

QImage colourise(const QImage& alpha, const QColor& color)
{
    if (alpha.isNull()) return {};
    QImage out(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    const double a = color.alphaF();
    const int r = color.red(), g = color.green(), b = color.blue();
    for (int y = 0; y < alpha.height(); ++y) {
        const uchar* in = alpha.constScanLine(y);
        auto* px = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < alpha.width(); ++x) {
            // Premultiplied pixels need each channel scaled by the final alpha, with 127 added to
            // round. Coverage 200 with colour alpha 128 gives k = 100, and a red of 128 is then
            // stored as (12800 + 127) / 255 = 50.
            const int k = int(std::lround(in[x] * a));
            px[x] = qRgba((r * k + 127) / 255, (g * k + 127) / 255, (b * k + 127) / 255, k);
        }
    }
    return out;
}

void paintRoundedShadow(QPainter& painter, const QRectF& rect, double radius, double blur, const QColor& color)
{
    if (rect.isEmpty() || color.alpha() == 0) return;
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const double sigmaPoints = AlphaBlur::sigmaForShadowBlur(std::max(blur, 0.0));
    // Margin on every side for the blur to fade out in: three sigmas rounded up, plus one. A sigma
    // of 4 points gives 13.
    const double room = std::ceil(sigmaPoints * 3) + 1;
    struct Entry {
        QImage image;
    };
    static QHash<QString, Entry> cache;
    // The position is left out, so equal rectangles share one bitmap wherever they are drawn.
    const QString key = QStringLiteral("%1x%2 r%3 b%4 @%5 #%6")
                            .arg(rect.width())
                            .arg(rect.height())
                            .arg(radius)
                            .arg(blur)
                            .arg(dpr)
                            .arg(color.rgba(), 8, 16);
    auto it = cache.find(key);
    if (it == cache.end()) {
        // The whole cache is dropped at 32 entries, before the insert, so that the iterator taken
        // below stays valid.
        if (cache.size() >= 32) cache.clear();
        const QRectF local(room, room, rect.width(), rect.height());
        QPainterPath path;
        path.addRoundedRect(local, radius, radius);
        const QRectF frame(0, 0, rect.width() + 2 * room, rect.height() + 2 * room);
        // A null result is stored too, so a size that cannot be drawn is not tried again at each
        // paint.
        QImage image = colourise(alpha(path, frame, dpr, sigmaPoints * dpr), color);
        image.setDevicePixelRatio(dpr);
        it = cache.insert(key, {image});
    }
    if (it->image.isNull()) return;
    painter.drawImage(QRectF(rect.x() - room, rect.y() - room, rect.width() + 2 * room, rect.height() + 2 * room),
                      it->image);
}

void paintShadow(QPainter& painter, const QPainterPath& shape, double blur, const QColor& color)
{
    const QRectF bounds = shape.boundingRect();
    if (bounds.isEmpty() || color.alpha() == 0) return;
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const double sigmaPoints = AlphaBlur::sigmaForShadowBlur(std::max(blur, 0.0));
    const double room = std::ceil(sigmaPoints * 3) + 1;
    // The outline relative to its bounds, so the same line at another place shares its bitmap.
    const QPainterPath local = shape.translated(room - bounds.x(), room - bounds.y());
    // The key spells out the outline with two decimals, so shapes that differ by less than that
    // can share a bitmap.
    QString key = QStringLiteral("b%1 @%2 #%3:").arg(blur).arg(dpr).arg(color.rgba(), 8, 16);
    for (int i = 0; i < local.elementCount(); ++i) {
        const QPainterPath::Element e = local.elementAt(i);
        key += QStringLiteral("%1,%2,%3;").arg(int(e.type)).arg(e.x, 0, 'f', 2).arg(e.y, 0, 'f', 2);
    }
    static QHash<QString, QImage> cache;
    auto it = cache.find(key);
    if (it == cache.end()) {
        if (cache.size() >= 32) cache.clear();
        const QRectF frame(0, 0, bounds.width() + 2 * room, bounds.height() + 2 * room);
        // The box blur cannot draw a blur of under two pixels: such a shadow is made larger and drawn smaller.
        const double over = std::clamp(std::ceil(2 / std::max(sigmaPoints * dpr, 0.25)), 1.0, 8.0);
        QImage image = colourise(alpha(local, frame, dpr * over, sigmaPoints * dpr * over), color);
        image.setDevicePixelRatio(dpr * over);
        it = cache.insert(key, image);
    }
    if (it->isNull()) return;
    painter.save();
    // An enlarged bitmap is scaled down here, which needs smooth sampling.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(bounds.x() - room, bounds.y() - room, bounds.width() + 2 * room,
                             bounds.height() + 2 * room),
                      *it);
    painter.restore();
}

}  // namespace vireko::BlurredShape
