// Screen and work-area changes from Qt's screens, coalesced into one report.
#include "app/platform/ScreenWatcher.h"

#include <QGuiApplication>
#include <QScreen>

namespace vireko {

ScreenWatcher::ScreenWatcher(std::function<void()> onChange, QObject* parent)
    : QObject(parent), onChange_(std::move(onChange))
{
    coalesce_.setSingleShot(true);
    coalesce_.setInterval(0);
    connect(&coalesce_, &QTimer::timeout, this, [this] {
        if (onChange_) onChange_();
    });
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!gui) return;
    const auto changed = [this] { coalesce_.start(); };
    connect(gui, &QGuiApplication::screenAdded, this, [this, changed](QScreen* screen) {
        follow(screen);
        changed();
    });
    connect(gui, &QGuiApplication::screenRemoved, this, changed);
    connect(gui, &QGuiApplication::primaryScreenChanged, this, changed);
    for (QScreen* screen : QGuiApplication::screens()) follow(screen);
}

void ScreenWatcher::follow(QScreen* screen)
{
    const auto changed = [this] { coalesce_.start(); };
    // Qt reads _NET_WORKAREA again on each of its property changes and reports it as the available geometry.
    connect(screen, &QScreen::geometryChanged, this, changed);
    connect(screen, &QScreen::availableGeometryChanged, this, changed);
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, changed);
}

}  // namespace vireko
