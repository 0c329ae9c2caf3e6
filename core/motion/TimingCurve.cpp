#include "core/motion/TimingCurve.h"

#include <cmath>

namespace vireko {

namespace {

// One coordinate of the cubic Bézier with end points 0 and 1 and the control values c1, c2.
double bezier(double c1, double c2, double t)
{
    const double u = 1 - t;
    return 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t;
}

double bezierDerivative(double c1, double c2, double t)
{
    const double u = 1 - t;
    return 3 * u * u * c1 + 6 * u * t * (c2 - c1) + 3 * t * t * (1 - c2);
}

}  // namespace

double TimingCurve::parameterFor(double x) const
{
    // Newton's method converges in a few steps on these smooth curves; bisection takes over where the slope
    // vanishes or a step leaves the interval.
    double t = x;
    for (int i = 0; i < 8; ++i) {
        const double error = bezier(x1_, x2_, t) - x;
        if (std::abs(error) < 1e-12) return t;
        const double d = bezierDerivative(x1_, x2_, t);
        if (std::abs(d) < 1e-9) break;
        const double next = t - error / d;
        if (next < 0 || next > 1) break;
        t = next;
    }
    double lo = 0;
    double hi = 1;
    t = x;
    for (int i = 0; i < 60; ++i) {
        const double value = bezier(x1_, x2_, t);
        if (std::abs(value - x) < 1e-12) break;
        if (value < x)
            lo = t;
        else
            hi = t;
        t = (lo + hi) / 2;
    }
    return t;
}

double TimingCurve::value(double time) const
{
    if (!(time > 0)) return 0;
    if (time >= 1) return 1;
    return bezier(y1_, y2_, parameterFor(time));
}

double TimingCurve::slope(double time) const
{
    const double t = parameterFor(!(time > 0) ? 0 : time > 1 ? 1 : time);
    const double dx = bezierDerivative(x1_, x2_, t);
    const double dy = bezierDerivative(y1_, y2_, t);
    if (std::abs(dx) < 1e-12) return dy == 0 ? 0 : (dy > 0 ? HUGE_VAL : -HUGE_VAL);
    return dy / dx;
}

}  // namespace vireko
