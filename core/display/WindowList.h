// The window list of the active-display rules from what the window manager publishes (EWMH), front to back:
// windows without an owner pid, hidden ones and those on another desktop are left out; the window type gives
// the layer; a missing opacity counts as opaque.
#pragma once

#include "core/display/ActiveDisplay.h"

#include <QByteArray>
#include <array>
#include <QList>
#include <optional>
#include <vector>

namespace vireko::WindowList {

// One managed window as read from its properties, in stacking order bottom to top.
struct Facts {
    std::optional<std::int32_t> pid{};
    // _NET_WM_WINDOW_TYPE names, most specific first; empty reads as a normal window.
    std::vector<QByteArray> types{};
    // _NET_WM_DESKTOP; 0xFFFFFFFF is every desktop.
    std::optional<std::uint32_t> desktop{};
    bool hidden = false;
    // _NET_WM_WINDOW_OPACITY as published (0 … 0xFFFFFFFF).
    std::optional<std::uint32_t> opacity{};
    // The client area in root pixels (y down) and _NET_FRAME_EXTENTS left, right, top, bottom.
    Rect client{};
    std::optional<std::array<std::uint32_t, 4>> frame{};
};

// The layer a window type stands for: 0 for application windows, above for docks and notifications,
// below for the desktop.
int layer(const std::vector<QByteArray>& types);

// Front to back, as the active-display rules read it.
QList<ActiveDisplay::Window> windows(const std::vector<Facts>& bottomToTop, std::optional<std::uint32_t> currentDesktop);

// The process that owns the desktop window (the file manager drawing the desktop), when there is one.
std::optional<std::int32_t> desktopOwner(const std::vector<Facts>& bottomToTop);

}  // namespace vireko::WindowList
