// The notch outline the drawer hangs in, with outward flares at the screen edge and rounded far corners,
// and the small placement functions that turn a screen edge into anchors, offsets and pinned rectangles.
// Everything here is in view coordinates: origin at the top left, y down.
#pragma once

#include "core/display/Geometry.h"
#include "core/display/ShapePath.h"
#include "core/model/DisplayStylePosition.h"

#include <Qt>

namespace vireko {

struct NotchShape {
    enum class Edge { top, left, right, bottom };
    static Edge edgeFor(DisplayStylePosition position);

    // The edge of the drawing rectangle that lies on the screen edge.
    Edge edge = Edge::top;
    // Radius of the two rounded corners at the far end.
    double bottomRadius = 0;
    // How far the outline curves outwards along the screen edge on each side, beyond the rectangle.
    double flare = 0;

    ShapePath path(const Rect& r) const;
    // The outline for the top edge, which the other edges turn into place.
    static ShapePath outline(const Rect& r, double bottomRadius, double flare);
    // Radius and flare interpolate; the edge is taken from `to` at once.
    static NotchShape mix(const NotchShape& from, const NotchShape& to, double t);

    bool operator==(const NotchShape&) const = default;
};

// A rounded rectangle with its own radius per corner; continuous corners are the smoother, squircle-like
// kind.
struct RoundedRectShape {
    double topLeft = 0;
    double topRight = 0;
    double bottomRight = 0;
    double bottomLeft = 0;
    bool continuous = true;

    static RoundedRectShape uniform(double radius) { return {radius, radius, radius, radius, true}; }
    // Circular corners, each radius limited to half the shorter side.
    ShapePath path(const Rect& r) const;
    bool operator==(const RoundedRectShape&) const = default;
};

namespace EdgePlacement {

Qt::Alignment alignment(DisplayStylePosition position);
// The unit point of the edge's middle: (0, 0.5) on the left … (0.5, 1) at the bottom.
Point anchor(DisplayStylePosition position);
// The rectangle moved out through the edge by a fraction of its own size.
Rect slide(const Rect& r, DisplayStylePosition toward, double fraction);
// A rectangle of (length along the edge, depth away from it) against the edge of c, centred along it.
Rect pinned(const Size& size, DisplayStylePosition to, const Rect& c);
// A pill card: square corners on the screen-edge side, the radius on the other two.
RoundedRectShape pillShape(DisplayStylePosition position, double radius);

}  // namespace EdgePlacement

}  // namespace vireko
