// Sibling stacking through xcb_configure_window and the order read back with xcb_query_tree.
#include "app/platform/WindowStacking.h"

#include <algorithm>

namespace vireko::WindowStacking {

// Restacks children of the root window and reads their order back. place() and raise() flush but
// do not wait, so a refusal by the server comes later as an error event and not as a result here.
// lowest() builds on order(), which makes a round trip on each call and is empty when that fails.
void place(XcbConnection& connection, xcb_window_t window, xcb_window_t sibling, bool above)
{
    if (window == XCB_NONE || sibling == XCB_NONE || window == sibling) return;
    // The values must follow the mask bits from low to high: sibling, then stack mode.
    const uint32_t values[] = {sibling, uint32_t(above ? XCB_STACK_MODE_ABOVE : XCB_STACK_MODE_BELOW)};
    xcb_configure_window(connection.raw(), window, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                         values);
    connection.flush();
}

void raise(XcbConnection& connection, xcb_window_t window)
{
    if (window == XCB_NONE) return;
    const uint32_t values[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(connection.raw(), window, XCB_CONFIG_WINDOW_STACK_MODE, values);
    connection.flush();
}

std::vector<xcb_window_t> order(XcbConnection& connection)
{
    const auto tree = connection.reply(xcb_query_tree_reply, xcb_query_tree(connection.raw(), connection.root()));
    if (!tree) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return std::vector<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

xcb_window_t lowest(XcbConnection& connection, const std::vector<xcb_window_t>& windows)
{
    if (windows.empty()) return XCB_NONE;
    // The list runs bottom to top, so the first match is the lowest: order 5, 9, 7 with windows 7
    // and 9 gives 9.
    for (xcb_window_t w : order(connection))
        if (std::find(windows.begin(), windows.end(), w) != windows.end()) return w;
    return XCB_NONE;
}

}  // namespace vireko::WindowStacking
