// Points, sizes and rectangles with Core Graphics semantics: standardised rectangles, half-open
// containment, and a null rectangle for "no intersection" apart from an empty one.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace vireko {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}

    // The null rectangle: the result of intersecting two rectangles that do not meet.
    static constexpr Rect null()
    {
        constexpr double inf = std::numeric_limits<double>::infinity();
        return Rect(inf, inf, 0, 0);
    }
    bool isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }
    bool isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

    // Non-negative width and height, the origin moved to match.
    Rect standardized() const;

    double minX() const { return standardized().origin.x; }
    double minY() const { return standardized().origin.y; }
    double maxX() const;
    double maxY() const;
    double midX() const { return minX() + width() / 2; }
    double midY() const { return minY() + height() / 2; }
    double width() const { return std::abs(size.width); }
    double height() const { return std::abs(size.height); }

    // Half-open: the minimum edges are inside, the maximum edges are not.
    bool contains(Point p) const;
    bool contains(const Rect& other) const;
    bool intersects(const Rect& other) const;
    Rect intersection(const Rect& other) const;
    Rect united(const Rect& other) const;
    // Moves each edge inwards by dx and dy (outwards when negative); null when nothing is left.
    Rect insetBy(double dx, double dy) const;
    Rect offsetBy(double dx, double dy) const;
    // Moves every edge outwards by d; the same as insetBy(-d, -d).
    Rect grownBy(double d) const { return insetBy(-d, -d); }
    // The smallest rectangle with whole-number edges that holds this one.
    Rect integral() const;

    // Core Graphics equality: the standardised forms agree, and every null rectangle equals every other.
    bool operator==(const Rect& other) const;
};

}  // namespace vireko
