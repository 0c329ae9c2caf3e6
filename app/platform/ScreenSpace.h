// The one conversion between the y-up screen space of the core geometry and Qt's y-down logical coordinates.
#pragma once

#include "core/display/Geometry.h"

#include <QPointF>
#include <QRectF>

class QScreen;

namespace vireko::ScreenSpace {

// The bottom edge of the primary screen in Qt's logical coordinates: y-up 0.
double primaryBottom();
// (x, H − (y + h), w, h) and back, with H the primary screen's bottom.
QRectF toQt(const Rect& r, double bottom = primaryBottom());
Rect fromQt(const QRectF& r, double bottom = primaryBottom());
Point pointFromQt(const QPointF& p, double bottom = primaryBottom());
QPointF pointToQt(const Point& p, double bottom = primaryBottom());
// The pointer's position names a pixel (in device pixels, `ratio` of them to a logical unit): its centre in
// the y-up space, so that the screen's top row lies inside the rectangles that reach the top edge.
Point pixelFromQt(const QPoint& pixel, double ratio = 1, double bottom = primaryBottom());
// The screen's frame less its panels, y-up.
Rect visibleFrame(const QScreen& screen, double bottom = primaryBottom());

}  // namespace vireko::ScreenSpace
