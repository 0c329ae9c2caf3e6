// Which of the root window's children are this program's: its own top-level windows or the window manager's
// frames around them, so that a press on a menu, a tip, a toast, the preview or the compare viewer is never
// taken for a press in another application.
#pragma once

#include "app/platform/XcbConnection.h"

namespace vireko::OwnWindows {

// The child of the root window that holds `window` (the window itself when it is one); XCB_NONE when it is
// on no root or gone.
xcb_window_t topLevel(XcbConnection& connection, xcb_window_t window);
// Whether the root child `child` is, or frames, one of this program's shown windows.
bool contains(XcbConnection& connection, xcb_window_t child);

}  // namespace vireko::OwnWindows
