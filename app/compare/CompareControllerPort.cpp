#include "app/compare/CompareControllerPort.h"

#include <QGuiApplication>
#include <QImage>

namespace vireko {

CompareControllerPort::CompareControllerPort(CompareController& controller, ScreenFor screenFor)
    : controller_(controller), screenFor_(std::move(screenFor))
{
}

void CompareControllerPort::open(const QList<CompareEntry>& entries, const QString& title, FrameSource source,
                                 std::optional<Rect> drawer, std::optional<std::uint32_t> display,
                                 const QString& placeholder)
{
    const QScreen* screen = screenFor_ ? screenFor_(display) : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    // The stored thumbnail is small and ours; a missing one leaves the newest version empty until decoded.
    QImage thumbnail;
    if (!placeholder.isEmpty()) thumbnail.load(placeholder);
    controller_.open(title, entries, screen, drawer, std::move(source), thumbnail);
}

}  // namespace vireko
