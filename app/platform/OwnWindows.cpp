// Our shown windows' root children, found by walking up the window tree from each of them.
#include "app/platform/OwnWindows.h"

#include <QGuiApplication>
#include <QWindow>

namespace vireko::OwnWindows {

xcb_window_t topLevel(XcbConnection& connection, xcb_window_t window)
{
    // A window manager nests a client a few levels deep at most; the bound keeps a broken tree finite.
    for (int depth = 0; depth < 16 && window != XCB_NONE; ++depth) {
        const auto tree = connection.reply(xcb_query_tree_reply, xcb_query_tree(connection.raw(), window));
        if (!tree) return XCB_NONE;
        if (tree->parent == connection.root()) return window;
        if (tree->parent == XCB_NONE) return XCB_NONE;
        window = tree->parent;
    }
    return XCB_NONE;
}

bool contains(XcbConnection& connection, xcb_window_t child)
{
    if (child == XCB_NONE || child == connection.root()) return false;
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible() || !window->handle()) continue;
        const auto id = xcb_window_t(window->winId());
        if (id == child || topLevel(connection, id) == child) return true;
    }
    return false;
}

}  // namespace vireko::OwnWindows
