// How the drawer grows out of its rest shape: geometric sizes paced by a logarithmic curve, attached to its
// screen edge, with the length along the edge optionally held back while the drawer first deepens.
#pragma once

#include "core/display/Geometry.h"

#include <cmath>

namespace vireko {

// Linear interpolation; t is not limited, so t above 1 extrapolates.
constexpr double mix(double a, double b, double t)
{
    return a + (b - a) * t;
}
// Interpolates origin and size of the standardised rectangles component by component.
Rect mix(const Rect& a, const Rect& b, double t);
// 0 for x ≤ 0, else min(1, x); a value that is not a number gives 1.
constexpr double unit(double x)
{
    if (x <= 0) return 0;
    return x < 1 ? x : 1.0;
}

// The side of a rectangle that stays on the screen edge.
enum class RectSide { minX, maxX, minY, maxY };

namespace DrawerGrowth {

inline constexpr Size referenceRest{220, 38};
inline constexpr Size referenceOpen{720, 320};
// √((720 × 320) / (220 × 38)): the square root of the ratio of the reference areas.
inline constexpr double referenceRatio = 5.2497436711176855;
inline constexpr double k = referenceRatio - 1;
inline const double logRatio = std::log(referenceRatio);

// 0 → 0 and 1 → 1, rising fastest at the start; below 0 the tangent at 0.
double perceived(double x);
// Geometric interpolation of two positive lengths, linear otherwise.
double length(double a, double b, double perceived);
// The drawer between the rest rectangle `from` and the open one `to` at a progress (not limited to 0 … 1).
Rect frame(const Rect& from, const Rect& to, double progress, RectSide edge, double lineHold);
// How far the content shows for a growth scale: 0 up to 0.6475, linearly to 1 near 0.9559.
double reveal(double scale);
// A length such as a corner radius, shrunk in proportion while the drawer is shallower than at rest.
double proportional(double value, double depth, double restDepth);

}  // namespace DrawerGrowth

}  // namespace vireko
