#include "core/display/Geometry.h"

namespace vireko {

Rect Rect::standardized() const
{
    if (isNull()) return *this;
    Rect r = *this;
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

double Rect::maxX() const
{
    const Rect r = standardized();
    return r.origin.x + r.size.width;
}

double Rect::maxY() const
{
    const Rect r = standardized();
    return r.origin.y + r.size.height;
}

bool Rect::contains(Point p) const
{
    if (isNull() || isEmpty()) return false;
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& other) const
{
    if (isNull() || other.isNull()) return false;
    return united(other) == standardized();
}

bool Rect::intersects(const Rect& other) const
{
    return !intersection(other).isNull();
}

Rect Rect::intersection(const Rect& other) const
{
    if (isNull() || other.isNull()) return null();
    const Rect a = standardized();
    const Rect b = other.standardized();
    const double x0 = std::max(a.minX(), b.minX());
    const double y0 = std::max(a.minY(), b.minY());
    const double x1 = std::min(a.maxX(), b.maxX());
    const double y1 = std::min(a.maxY(), b.maxY());
    // Touching edges meet in an empty rectangle; a gap gives the null one.
    if (x1 < x0 || y1 < y0) return null();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::united(const Rect& other) const
{
    if (isNull()) return other.standardized();
    if (other.isNull()) return standardized();
    const double x0 = std::min(minX(), other.minX());
    const double y0 = std::min(minY(), other.minY());
    const double x1 = std::max(maxX(), other.maxX());
    const double y1 = std::max(maxY(), other.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::insetBy(double dx, double dy) const
{
    if (isNull()) return *this;
    const Rect r = standardized();
    const double w = r.size.width - 2 * dx;
    const double h = r.size.height - 2 * dy;
    if (w < 0 || h < 0) return null();
    return Rect(r.origin.x + dx, r.origin.y + dy, w, h);
}

Rect Rect::offsetBy(double dx, double dy) const
{
    if (isNull()) return *this;
    return Rect(origin.x + dx, origin.y + dy, size.width, size.height);
}

bool Rect::operator==(const Rect& other) const
{
    if (isNull() || other.isNull()) return isNull() && other.isNull();
    const Rect a = standardized();
    const Rect b = other.standardized();
    return a.origin == b.origin && a.size == b.size;
}

Rect Rect::integral() const
{
    if (isNull()) return *this;
    const double x0 = std::floor(minX());
    const double y0 = std::floor(minY());
    const double x1 = std::ceil(maxX());
    const double y1 = std::ceil(maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace vireko
