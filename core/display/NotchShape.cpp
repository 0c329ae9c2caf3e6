#include "core/display/NotchShape.h"

#include "core/display/DrawerGrowth.h"

#include <algorithm>

namespace vireko {

NotchShape::Edge NotchShape::edgeFor(DisplayStylePosition position)
{
    switch (position) {
        case DisplayStylePosition::left:
            return Edge::left;
        case DisplayStylePosition::top:
            return Edge::top;
        case DisplayStylePosition::right:
            return Edge::right;
        case DisplayStylePosition::bottom:
            return Edge::bottom;
    }
    return Edge::top;
}

ShapePath NotchShape::outline(const Rect& r, double b, double f)
{
    const double radius = std::min(r.width() / 2, std::min(r.height() / 2, b));
    ShapePath p;
    p.moveTo({r.minX() - f, r.minY()});
    p.quadTo({r.minX(), r.minY() + f}, {r.minX(), r.minY()});
    p.lineTo({r.minX(), r.maxY() - radius});
    p.arc({r.minX() + radius, r.maxY() - radius}, radius, 180, -90);
    p.lineTo({r.maxX() - radius, r.maxY()});
    p.arc({r.maxX() - radius, r.maxY() - radius}, radius, 90, -90);
    p.lineTo({r.maxX(), r.minY() + f});
    p.quadTo({r.maxX() + f, r.minY()}, {r.maxX(), r.minY()});
    p.close();
    return p;
}

ShapePath NotchShape::path(const Rect& r) const
{
    switch (edge) {
        case Edge::top:
            return outline(r, bottomRadius, flare);
        case Edge::left:
            return outline(Rect(0, 0, r.height(), r.width()), bottomRadius, flare)
                .transformed({0, 1, 1, 0, r.minX(), r.minY()});
        case Edge::right:
            return outline(Rect(0, 0, r.height(), r.width()), bottomRadius, flare)
                .transformed({0, 1, -1, 0, r.maxX(), r.minY()});
        case Edge::bottom:
            return outline(Rect(0, 0, r.width(), r.height()), bottomRadius, flare)
                .transformed({1, 0, 0, -1, r.minX(), r.maxY()});
    }
    return {};
}

NotchShape NotchShape::mix(const NotchShape& from, const NotchShape& to, double t)
{
    return {to.edge, vireko::mix(from.bottomRadius, to.bottomRadius, t),
            vireko::mix(from.flare, to.flare, t)};
}

ShapePath RoundedRectShape::path(const Rect& r) const
{
    const double limit = std::min(r.width(), r.height()) / 2;
    const double tl = std::clamp(topLeft, 0.0, limit);
    const double tr = std::clamp(topRight, 0.0, limit);
    const double br = std::clamp(bottomRight, 0.0, limit);
    const double bl = std::clamp(bottomLeft, 0.0, limit);
    ShapePath p;
    p.moveTo({r.minX() + tl, r.minY()});
    p.lineTo({r.maxX() - tr, r.minY()});
    p.arc({r.maxX() - tr, r.minY() + tr}, tr, 270, 90);
    p.lineTo({r.maxX(), r.maxY() - br});
    p.arc({r.maxX() - br, r.maxY() - br}, br, 0, 90);
    p.lineTo({r.minX() + bl, r.maxY()});
    p.arc({r.minX() + bl, r.maxY() - bl}, bl, 90, 90);
    p.lineTo({r.minX(), r.minY() + tl});
    p.arc({r.minX() + tl, r.minY() + tl}, tl, 180, 90);
    p.close();
    return p;
}

namespace EdgePlacement {

Qt::Alignment alignment(DisplayStylePosition position)
{
    switch (position) {
        case DisplayStylePosition::left:
            return Qt::AlignLeading | Qt::AlignVCenter;
        case DisplayStylePosition::top:
            return Qt::AlignTop | Qt::AlignHCenter;
        case DisplayStylePosition::right:
            return Qt::AlignTrailing | Qt::AlignVCenter;
        case DisplayStylePosition::bottom:
            return Qt::AlignBottom | Qt::AlignHCenter;
    }
    return Qt::AlignCenter;
}

Point anchor(DisplayStylePosition position)
{
    switch (position) {
        case DisplayStylePosition::left:
            return {0, 0.5};
        case DisplayStylePosition::top:
            return {0.5, 0};
        case DisplayStylePosition::right:
            return {1, 0.5};
        case DisplayStylePosition::bottom:
            return {0.5, 1};
    }
    return {0.5, 0.5};
}

Rect slide(const Rect& r, DisplayStylePosition toward, double fraction)
{
    switch (toward) {
        case DisplayStylePosition::left:
            return r.offsetBy(-r.width() * fraction, 0);
        case DisplayStylePosition::top:
            return r.offsetBy(0, -r.height() * fraction);
        case DisplayStylePosition::right:
            return r.offsetBy(r.width() * fraction, 0);
        case DisplayStylePosition::bottom:
            return r.offsetBy(0, r.height() * fraction);
    }
    return r;
}

Rect pinned(const Size& size, DisplayStylePosition to, const Rect& c)
{
    const double length = size.width;
    const double depth = size.height;
    switch (to) {
        case DisplayStylePosition::left:
            return Rect(c.minX(), c.midY() - length / 2, depth, length);
        case DisplayStylePosition::top:
            return Rect(c.midX() - length / 2, c.minY(), length, depth);
        case DisplayStylePosition::right:
            return Rect(c.maxX() - depth, c.midY() - length / 2, depth, length);
        case DisplayStylePosition::bottom:
            return Rect(c.midX() - length / 2, c.maxY() - depth, length, depth);
    }
    return c;
}

RoundedRectShape pillShape(DisplayStylePosition position, double radius)
{
    switch (position) {
        case DisplayStylePosition::left:
            return {0, radius, radius, 0, true};
        case DisplayStylePosition::top:
            return {0, 0, radius, radius, true};
        case DisplayStylePosition::right:
            return {radius, 0, 0, radius, true};
        case DisplayStylePosition::bottom:
            return {radius, radius, 0, 0, true};
    }
    return RoundedRectShape::uniform(radius);
}

}  // namespace EdgePlacement

}  // namespace vireko
