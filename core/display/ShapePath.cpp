#include "core/display/ShapePath.h"

#include <cmath>
#include <numbers>

namespace vireko {

namespace {

constexpr double radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

}  // namespace

Point PathElement::arcPoint(double angle) const
{
    return {center.x + radius * std::cos(radians(angle)), center.y + radius * std::sin(radians(angle))};
}

Point PathElement::end() const
{
    return kind == Kind::arc ? arcPoint(startAngle + sweep) : to;
}

void ShapePath::moveTo(Point p)
{
    elements_.push_back({PathElement::Kind::move, p, {}, {}, 0, 0, 0});
}

void ShapePath::lineTo(Point p)
{
    elements_.push_back({PathElement::Kind::line, p, {}, {}, 0, 0, 0});
}

void ShapePath::quadTo(Point end, Point control)
{
    elements_.push_back({PathElement::Kind::quad, end, control, {}, 0, 0, 0});
}

void ShapePath::arc(Point center, double radius, double startAngle, double sweep)
{
    elements_.push_back({PathElement::Kind::arc, {}, {}, center, radius, startAngle, sweep});
}

void ShapePath::close()
{
    elements_.push_back({PathElement::Kind::close, {}, {}, {}, 0, 0, 0});
}

ShapePath ShapePath::transformed(const AffineTransform& t) const
{
    // A mirror image reverses the turning direction of every arc.
    const double orientation = t.a * t.d - t.b * t.c < 0 ? -1 : 1;
    ShapePath out;
    out.elements_.reserve(elements_.size());
    for (PathElement e : elements_) {
        if (e.kind == PathElement::Kind::arc) {
            const double cs = std::cos(radians(e.startAngle));
            const double sn = std::sin(radians(e.startAngle));
            const double dx = t.a * cs + t.c * sn;
            const double dy = t.b * cs + t.d * sn;
            e.center = t.apply(e.center);
            e.startAngle = std::atan2(dy, dx) * 180 / std::numbers::pi;
            e.sweep *= orientation;
        } else {
            e.to = t.apply(e.to);
            e.control = t.apply(e.control);
        }
        out.elements_.push_back(e);
    }
    return out;
}

}  // namespace vireko
