/*
 * Renders an SVG resource into a single-colour image on first request and answers repeats from a
 * table shared by all callers; paint() takes its picture from render() and only places it.
 */
#include "app/canvas/Icons.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

namespace vireko::Icons {

QImage render(const QString& resource, const QSizeF& size, const QColor& color, double dpr)
{
    static QHash<QString, QImage> cache;
    const QString key = QStringLiteral("%1 %2x%3 %4 @%5")
                            .arg(resource)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(color.rgba(), 8, 16)
                            .arg(dpr);
    if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    QSvgRenderer svg(resource);
    // A failure is not stored, so the next call tries the resource again.
    if (!svg.isValid()) return {};
    // Rounded up to whole device pixels: 15 wide at ratio 1.5 is 22.5, so 23.
    QImage image(std::max(1, int(std::ceil(size.width() * dpr))), std::max(1, int(std::ceil(size.height() * dpr))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p, QRectF(QPointF(), QSizeF(image.size())));
        // SourceIn keeps only the alpha already drawn: a half-covered edge pixel gets the colour
        // at half strength.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), color);
    }
    // Set after painting, since the drawing above works in device pixels.
    image.setDevicePixelRatio(dpr);
    // Images handed out earlier survive the clearing, as QImage shares its pixels by reference
    // count.
    if (cache.size() > 256) cache.clear();
    cache.insert(key, image);
    return image;
}

void paint(QPainter& painter, const QString& resource, const QRectF& rect, const QSizeF& size, const QColor& color)
{
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage image = render(resource, size, color, dpr);
    if (image.isNull()) return;
    const QRectF target(rect.center().x() - size.width() / 2, rect.center().y() - size.height() / 2, size.width(),
                        size.height());
    painter.drawImage(target, image);
}

}  // namespace vireko::Icons
