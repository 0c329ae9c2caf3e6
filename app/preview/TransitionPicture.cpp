/*
 * Paints the thumbnail into a new transparent picture: PreviewPlacement picks the rectangle it
 * fills, and a rounded clip cuts off what falls outside the frame.
 */
#include "app/preview/TransitionPicture.h"

#include "core/preview/PreviewPlacement.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace vireko {

QImage transitionPicture(const QImage& thumbnail, QSizeF size, double corner, double dpr)
{
    if (thumbnail.isNull() || size.width() <= 0 || size.height() <= 0 || dpr <= 0) return {};
    // Rounded up so that a fractional size keeps its last partial pixel: 33.3 points at 1.5 make
    // 49.95, so 50 pixels.
    QImage picture(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr)),
                   QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so everything drawn below is measured in points.
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    const QSizeF thumb = thumbnail.deviceIndependentSize();
    const Rect drawn =
        PreviewPlacement::filled(Size{size.width(), size.height()}, Size{thumb.width(), thumb.height()});
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), size), corner, corner);
    p.setClipPath(clip);
    p.drawImage(QRectF(drawn.origin.x, drawn.origin.y, drawn.size.width, drawn.size.height), thumbnail);
    return picture;
}

}  // namespace vireko
