// Outlines as data: a path of moves, lines, quadratic curves and circular arcs in view coordinates (y down),
// which the drawing code turns into its own path type.
#pragma once

#include "core/display/Geometry.h"

#include <vector>

namespace vireko {

// x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    bool operator==(const AffineTransform&) const = default;
};

struct PathElement {
    enum class Kind { move, line, quad, arc, close };
    Kind kind = Kind::move;
    // End point of a move, line or quadratic curve.
    Point to;
    // Control point of a quadratic curve.
    Point control;
    // A circular arc: angles in degrees from the x axis toward the y axis (clockwise on screen, where y
    // grows downwards); a negative sweep turns the other way. The path runs in a line to the arc's start.
    Point center;
    double radius = 0;
    double startAngle = 0;
    double sweep = 0;

    Point arcPoint(double angle) const;
    // Where the element leaves the pen (for a close, nothing meaningful).
    Point end() const;
    bool operator==(const PathElement&) const = default;
};

class ShapePath {
public:
    void moveTo(Point p);
    void lineTo(Point p);
    void quadTo(Point end, Point control);
    void arc(Point center, double radius, double startAngle, double sweep);
    void close();

    const std::vector<PathElement>& elements() const { return elements_; }
    // The path under a transform that keeps lengths (turns and mirror images).
    ShapePath transformed(const AffineTransform& t) const;
    bool operator==(const ShapePath&) const = default;

private:
    std::vector<PathElement> elements_;
};

}  // namespace vireko
