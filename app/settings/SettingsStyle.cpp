// Colours and icons of the settings window.
#include "app/settings/SettingsStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>

namespace vireko {

namespace SettingsColors {

// Picks the settings window's colours from the current application palette and paints its icons in
// a given colour. The paired colours go through one light or dark choice made anew on each call,
// so a colour kept by a widget does not follow a later palette change, while one fetched during
// painting does.
bool isDark()
{
    // Lightness runs from 0 to 255, so a window grey of 237 counts as light and one of 32 as dark.
    return QApplication::palette().color(QPalette::Window).lightness() < 128;
}

QColor dynamic(QColor light, QColor dark)
{
    return isDark() ? dark : light;
}

QColor windowBackground()
{
    return dynamic(QColor(237, 237, 237), QColor(32, 32, 32));
}
QColor sidebarFill()
{
    return dynamic(QColor(226, 226, 226), QColor(21, 21, 21));
}
QColor sidebarBorder()
{
    // The fourth number is opacity out of 255: 26 is about a tenth, so the fill below shows
    // through.
    return dynamic(QColor(0, 0, 0, 26), QColor(255, 255, 255, 31));
}
QColor selectedRow()
{
    return dynamic(QColor(0, 0, 0, 20), QColor(255, 255, 255, 26));
}
QColor primaryText()
{
    return dynamic(QColor(0, 0, 0, 224), QColor(255, 255, 255, 224));
}
QColor secondaryText()
{
    return dynamic(QColor(0, 0, 0, 128), QColor(255, 255, 255, 140));
}
QColor tertiaryText()
{
    return dynamic(QColor(0, 0, 0, 96), QColor(255, 255, 255, 100));
}
QColor groupFill()
{
    return dynamic(QColor(246, 246, 246), QColor(42, 42, 42));
}
QColor groupBorder()
{
    return dynamic(QColor(0, 0, 0, 20), QColor(255, 255, 255, 20));
}
QColor separator()
{
    return dynamic(QColor(0, 0, 0, 18), QColor(255, 255, 255, 22));
}
QColor accent()
{
    return QColor(217, 119, 87);
}
QColor orange()
{
    return QColor(255, 149, 0);
}
QColor green()
{
    return QColor(52, 199, 89);
}

}  // namespace SettingsColors

namespace SettingsIcons {

QPixmap tinted(const QString& name, int size, const QColor& colour, qreal devicePixelRatio)
{
    // Size 16 at ratio 2 gives 32 real pixels; the lower bound keeps the image from being empty.
    const int px = qMax(1, qRound(size * devicePixelRatio));
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/vireko/settings/icons/%1.svg").arg(name));
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, px, px));
    // This mode keeps the drawing's opacity and takes the colour from the fill, so the symbol's
    // own colours do not matter and its soft edges stay soft.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour);
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    // With the ratio set, the 32 pixel picture still takes 16 units of room.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon icon(const QString& name, const QColor& colour, int size)
{
    QIcon icon;
    // The icon carries both densities, so Qt can choose the one that suits the screen.
    icon.addPixmap(tinted(name, size, colour, 1.0));
    icon.addPixmap(tinted(name, size, colour, 2.0));
    return icon;
}

}  // namespace SettingsIcons

}  // namespace vireko
