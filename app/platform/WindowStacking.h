// The stacking order of our own top-level windows relative to each other, on our own X connection: a window
// placed directly below or above a sibling, and the order the server holds, for the checks.
#pragma once

#include "app/platform/XcbConnection.h"

#include <vector>

namespace vireko::WindowStacking {

// Puts `window` directly below (or above) `sibling`; both must be children of the root window.
void place(XcbConnection& connection, xcb_window_t window, xcb_window_t sibling, bool above);
// Puts `window` above every other child of the root window.
void raise(XcbConnection& connection, xcb_window_t window);
// The root window's children, bottom to top.
std::vector<xcb_window_t> order(XcbConnection& connection);
// The lowest of `windows` in the server's order; XCB_NONE when none of them is a child of the root.
xcb_window_t lowest(XcbConnection& connection, const std::vector<xcb_window_t>& windows);

}  // namespace vireko::WindowStacking
