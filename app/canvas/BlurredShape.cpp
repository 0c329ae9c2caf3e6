#include "app/canvas/BlurredShape.h"

#include "core/motion/AlphaBlur.h"

#include <QHash>
#include <QPainter>
#include <cmath>

namespace vireko::BlurredShape {

QImage alpha(const QPainterPath& path, const QRectF& frame, double scale, double sigma)
{
    const double w = frame.width() * scale;
    const double h = frame.height() * scale;
    if (!(w >= 1) || !(h >= 1) || !std::isfinite(w) || !std::isfinite(h)) return {};
    QImage image(int(w), int(h), QImage::Format_Alpha8);
    if (image.isNull()) return {};
    image.fill(0);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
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
    const double room = std::ceil(sigmaPoints * 3) + 1;
    struct Entry {
        QImage image;
    };
    static QHash<QString, Entry> cache;
    const QString key = QStringLiteral("%1x%2 r%3 b%4 @%5 #%6")
                            .arg(rect.width())
                            .arg(rect.height())
                            .arg(radius)
                            .arg(blur)
                            .arg(dpr)
                            .arg(color.rgba(), 8, 16);
    auto it = cache.find(key);
    if (it == cache.end()) {
        if (cache.size() >= 32) cache.clear();
        const QRectF local(room, room, rect.width(), rect.height());
        QPainterPath path;
        path.addRoundedRect(local, radius, radius);
        const QRectF frame(0, 0, rect.width() + 2 * room, rect.height() + 2 * room);
        QImage image = colourise(alpha(path, frame, dpr, sigmaPoints * dpr), color);
        image.setDevicePixelRatio(dpr);
        it = cache.insert(key, {image});
    }
    if (it->image.isNull()) return;
    painter.drawImage(QRectF(rect.x() - room, rect.y() - room, rect.width() + 2 * room, rect.height() + 2 * room),
                      it->image);
}

}  // namespace vireko::BlurredShape
