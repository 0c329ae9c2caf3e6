// A top-level window of "another application" on a test X server: its _NET_WM_PID names another process,
// and the window manager is asked to activate it as a pager asks.
#pragma once

#include <xcb/xcb.h>
#include <QRect>

namespace vireko::test {

xcb_atom_t internAtom(xcb_connection_t* c, const char* name);
// A client message to the window manager about `window`, with up to three values.
void sendToWindowManager(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, const char* type,
                         uint32_t first, uint32_t second = XCB_CURRENT_TIME, uint32_t third = 0);
// The root window's _NET_ACTIVE_WINDOW; XCB_NONE without one.
xcb_window_t activeWindow(xcb_connection_t* c, xcb_window_t root);

class ForeignWindow {
public:
    ForeignWindow(xcb_connection_t* c, xcb_window_t root, QRect frame, quint32 pid);
    ~ForeignWindow();
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;

    xcb_window_t id() const { return id_; }
    // Asks for activation and waits (up to 30 s) until the root names it active; false when it never does.
    bool activate() const;

private:
    xcb_connection_t* c_;
    xcb_window_t root_;
    xcb_window_t id_ = XCB_NONE;
};

}  // namespace vireko::test
