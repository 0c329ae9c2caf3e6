// Keeps the active-display tracker up to date with what the window manager shows: the window list, the
// active window's process and the desktop's owner, read again whenever the active window, the stacking or
// the current desktop changes (PropertyNotify on the root window, never polled). It watches only while the
// shelf is limited to the active display and more than one screen is connected.
#pragma once

#include "app/platform/XcbConnection.h"
#include "app/shell/ShellServices.h"
#include "core/display/ActiveDisplay.h"

#include <QObject>

namespace vireko {

class ActiveDisplayWatcher final : public QObject, public ActiveDisplayService {
    Q_OBJECT
public:
    explicit ActiveDisplayWatcher(XcbConnection* x);
    ~ActiveDisplayWatcher() override;

    void start(bool activeDisplayOnly) override;
    void evaluate() override;
    bool watching() const { return properties_.active(); }
    std::optional<std::uint32_t> active() const { return tracker_.active(); }

private:
    XcbConnection* x_;
    ActiveDisplay::Tracker tracker_;
    XcbConnection::Subscription properties_;
};

}  // namespace vireko
