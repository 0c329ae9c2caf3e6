// The window manager's shared state as EWMH publishes it on the root window, read on our connection,
// and the requests we make of it (activating a window).
#pragma once

#include "app/platform/XcbConnection.h"

#include <QByteArray>
#include <optional>
#include <vector>

namespace vireko {

class Ewmh {
public:
    explicit Ewmh(XcbConnection& connection) : connection_(connection) {}

    // The window that has the focus (_NET_ACTIVE_WINDOW); nothing without a window manager that says.
    std::optional<xcb_window_t> activeWindow();
    // The process that made a window (_NET_WM_PID), when the window says.
    std::optional<quint32> windowPid(xcb_window_t window);
    // Whether the window still exists.
    bool exists(xcb_window_t window);
    // Asks the window manager to raise and focus a window. Sent as a pager's request, the kind focus
    // stealing prevention lets through: the user asked for it.
    void activate(xcb_window_t window, xcb_timestamp_t time = XCB_CURRENT_TIME);

    // One property of a window as 32-bit values; empty when missing or of another type.
    std::vector<uint32_t> cardinals(xcb_window_t window, const QByteArray& property, xcb_atom_t type);

private:
    XcbConnection& connection_;
};

}  // namespace vireko
