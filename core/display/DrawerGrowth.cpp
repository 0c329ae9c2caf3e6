#include "core/display/DrawerGrowth.h"

#include <algorithm>

namespace vireko {

Rect mix(const Rect& a, const Rect& b, double t)
{
    return Rect(mix(a.minX(), b.minX(), t), mix(a.minY(), b.minY(), t), mix(a.width(), b.width(), t),
                mix(a.height(), b.height(), t));
}

namespace DrawerGrowth {

double perceived(double x)
{
    if (x > 0) return std::log(1 + k * x) / logRatio;
    return k * x / logRatio;
}

double length(double a, double b, double perceived)
{
    if (a > 0 && b > 0) return a * std::pow(b / a, perceived);
    return a + (b - a) * perceived;
}

Rect frame(const Rect& from, const Rect& to, double progress, RectSide edge, double lineHold)
{
    double held = progress;
    if (lineHold > 0) {
        const double hold = std::min(lineHold, 0.99);
        held = std::max(0.0, progress - hold) / (1 - hold);
    }
    const double full = perceived(progress);
    const double along = perceived(held);
    const bool sideways = edge == RectSide::minX || edge == RectSide::maxX;
    // The depth across the edge follows the full progress, the length along it the held one.
    const double w = std::max(0.0, length(from.width(), to.width(), sideways ? full : along));
    const double h = std::max(0.0, length(from.height(), to.height(), sideways ? along : full));
    switch (edge) {
        case RectSide::minX:
            return Rect(mix(from.minX(), to.minX(), held), mix(from.midY(), to.midY(), held) - h / 2, w, h);
        case RectSide::maxX:
            return Rect(mix(from.maxX(), to.maxX(), held) - w, mix(from.midY(), to.midY(), held) - h / 2, w,
                        h);
        case RectSide::minY:
            return Rect(mix(from.midX(), to.midX(), held) - w / 2, mix(from.minY(), to.minY(), held), w, h);
        case RectSide::maxY:
            return Rect(mix(from.midX(), to.midX(), held) - w / 2, mix(from.maxY(), to.maxY(), held) - h, w,
                        h);
    }
    return to;
}

double reveal(double scale)
{
    // The divisor is the double just below 0.3084375.
    return unit((scale - 0.6475) / 0.3084374999999999);
}

double proportional(double value, double depth, double restDepth)
{
    if (restDepth <= 0) return value;
    const double shrunk = std::max(depth, 0.0) * value / restDepth;
    return value > shrunk ? shrunk : value;
}

}  // namespace DrawerGrowth

}  // namespace vireko
