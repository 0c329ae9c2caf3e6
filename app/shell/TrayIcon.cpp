// Drawing of the tray icon. The shape is laid out y-up from the bottom left, as the icon was designed,
// and flipped once into the painter's y-down space.
#include "app/shell/TrayIcon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

namespace vireko {

namespace {

constexpr qreal side = TrayIcon::size;

// A point of the y-up design in the painter's space.
QPointF at(qreal x, qreal y)
{
    return {x, side - y};
}

// A rectangle of the y-up design, given by its bottom-left corner.
QRectF box(qreal x, qreal y, qreal w, qreal h)
{
    return {x, side - (y + h), w, h};
}

void drawPlain(QPainter& p, const QColor& color)
{
    const QRectF frame = box(2.25, 2.25, 13.5, 13.5);
    QPainterPath rounded;
    rounded.addRoundedRect(frame, 3.6, 3.6);
    p.setPen(QPen(color, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(rounded);

    p.save();
    p.setClipPath(rounded);
    QPainterPath top;
    top.moveTo(at(1.25, 16.75));
    top.lineTo(at(1.25, 9.6));
    top.cubicTo(at(6.5, 7.2), at(11.5, 7.2), at(16.75, 9.6));
    top.lineTo(at(16.75, 16.75));
    top.closeSubpath();
    p.fillPath(top, color);
    p.restore();
}

}  // namespace

QImage TrayIcon::render(bool updateDot, qreal devicePixelRatio, const QColor& color)
{
    const int pixels = qRound(side * devicePixelRatio);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(devicePixelRatio);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawPlain(p, color);
    if (updateDot) {
        QPainterPath gap;
        gap.addEllipse(box(10, 10, 9.5, 9.5));
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillPath(gap, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        QPainterPath dot;
        dot.addEllipse(box(11.5, 11.5, 6.5, 6.5));
        p.fillPath(dot, color);
    }
    return image;
}

QIcon TrayIcon::icon(bool updateDot, const QColor& color)
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0})
        icon.addPixmap(QPixmap::fromImage(render(updateDot, ratio, color)));
    return icon;
}

QIcon TrayIcon::icon(bool updateDot)
{
    return icon(updateDot, QGuiApplication::palette().color(QPalette::WindowText));
}

}  // namespace vireko
