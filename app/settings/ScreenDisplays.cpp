// Connected screens for the display settings.
#include "app/settings/ScreenDisplays.h"

#include <QGuiApplication>
#include <QScreen>
#include <QUuid>

namespace vireko::ScreenDisplays {

// Turns Qt's screens into display records, read afresh on each call. The id is a name-based UUID,
// so the same identity text gives the same id without anything being stored.
QString id(const QScreen* screen)
{
    // This must not change, or every screen would get a new id.
    static const QUuid space(QStringLiteral("{6f1d3a52-7c0e-4c53-9b8e-2a4f5d7c9e10}"));
    const QString identity = screen->manufacturer() + QLatin1Char('\n') + screen->model() +
                             QLatin1Char('\n') + screen->serialNumber() + QLatin1Char('\n') + screen->name();
    return QUuid::createUuidV5(space, identity).toString(QUuid::WithoutBraces).toUpper();
}

DisplayInfo info(const QScreen* screen)
{
    const QRect g = screen->geometry();
    DisplayInfo display;
    display.id = id(screen);
    // A screen without a model goes by its connector name; an empty maker leaves a leading space,
    // which the trim removes.
    QString name = screen->model().isEmpty() ? screen->name()
                                             : screen->manufacturer() + QLatin1Char(' ') + screen->model();
    display.name = name.trimmed().isEmpty() ? screen->name() : name.trimmed();
    display.frame = Rect(g.x(), g.y(), g.width(), g.height());
    const qreal dpr = screen->devicePixelRatio();
    // The geometry is in logical pixels: 1536 wide at a ratio of 1.25 is 1920 real ones.
    display.resolution = PixelSize{qRound(g.width() * dpr), qRound(g.height() * dpr)};
    return display;
}

std::vector<DisplayInfo> current()
{
    std::vector<DisplayInfo> displays;
    for (const QScreen* screen : QGuiApplication::screens())
        displays.push_back(info(screen));
    return displays;
}

}  // namespace vireko::ScreenDisplays
