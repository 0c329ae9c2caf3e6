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
// The screen's frame less its panels, y-up.
Rect visibleFrame(const QScreen& screen, double bottom = primaryBottom());

}  // namespace vireko::ScreenSpace
