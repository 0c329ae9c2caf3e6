// Keeps the active-display tracker up to date with what the window manager shows: the window list, the
// active window's process and the desktop's owner, read again whenever the active window, the stacking or
// the current desktop changes (PropertyNotify on the root window, never polled), and told of every left
// press so that a press on a display's bare desktop pins the shelf there. It watches only while the shelf is
// limited to the active display and more than one screen is connected.
#pragma once

#include "app/platform/RawPointerMonitor.h"
#include "app/platform/XcbConnection.h"
#include "app/services/ActiveDisplayService.h"
#include "core/display/ActiveDisplay.h"

#include <QObject>
#include <QPoint>
#include <functional>
#include <memory>

namespace vireko {

class ActiveDisplayWatcher final : public QObject, public ActiveDisplayService {
    Q_OBJECT
public:
    // The bounds of every connected display in root pixels, keyed by display number.
    using DisplaySource = std::function<ActiveDisplay::Displays()>;

    // Without a source, the displays are the application's screens.
    explicit ActiveDisplayWatcher(XcbConnection* x, DisplaySource displays = {});
    ~ActiveDisplayWatcher() override;

    void start(bool activeDisplayOnly) override;
    void evaluate() override;
    bool watching() const { return properties_.active(); }
    std::optional<std::uint32_t> active() const { return tracker_.active(); }
    // A left press at a point in root pixels: what it landed on, then a re-evaluation.
    void pressed(QPoint root);

private:
    // What the window manager shows now, in root pixels.
    struct Scene {
        QList<ActiveDisplay::Window> windows;
        std::optional<std::int32_t> front;
        std::optional<std::int32_t> desktopOwner;
        ActiveDisplay::Displays displays;
    };
    Scene scene() const;

    XcbConnection* x_;
    DisplaySource displays_;
    ActiveDisplay::Tracker tracker_;
    XcbConnection::Subscription properties_;
    std::unique_ptr<RawPointerMonitor> presses_;
};

}  // namespace vireko
