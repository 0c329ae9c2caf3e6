// The XShape regions of one of our windows: the input region decides whether the pointer reaches it or
// passes through to the windows beneath; the bounding region clips what shows where no compositor blends.
#pragma once

#include "app/platform/XcbConnection.h"

#include <QRect>
#include <optional>
#include <vector>

namespace vireko {

namespace WindowShape {

// A rectangle in a window's logical pixels as the device pixels the server takes: edges scaled by the
// window's device pixel ratio, widened to whole pixels.
QRect devicePixels(const QRect& logical, double ratio);
// Whether the server has XShape 1.1 (input regions).
bool available(XcbConnection& connection);
// Empty: the pointer passes through; a rectangle (window pixels): only it takes the pointer.
void setInput(XcbConnection& connection, xcb_window_t window, const std::optional<QRect>& rect);
// Only these rectangles (window pixels) take the pointer; none: it passes through everywhere.
void setInput(XcbConnection& connection, xcb_window_t window, const std::vector<QRect>& rects);
// The bounding region as the rectangles given; none puts back the plain window rectangle.
void setBounding(XcbConnection& connection, xcb_window_t window, const std::optional<std::vector<QRect>>& rects);
// The rectangles of a region as the server holds it (input or bounding), for checks.
std::vector<QRect> rectangles(XcbConnection& connection, xcb_window_t window, bool input);
// Whether a compositing manager owns _NET_WM_CM_S<screen>: without one, transparent pixels show black.
bool compositorRunning(XcbConnection& connection);

}  // namespace WindowShape

}  // namespace vireko
