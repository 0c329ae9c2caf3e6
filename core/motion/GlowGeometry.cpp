#include "core/motion/GlowGeometry.h"

#include <algorithm>
#include <cmath>

namespace vireko {

namespace GlowGeometry {

Rect bloomOval(const Rect& around, double blurRadius)
{
    const double r = std::max(blurRadius, 0.0);
    const Rect a = around.standardized();
    const bool wide = a.width() >= a.height();
    const double dx = (wide ? bloomLengthening : bloomDeepening) * r;
    const double dy = (wide ? bloomDeepening : bloomLengthening) * r;
    return a.insetBy(-dx, -dy);
}

Size spreadScale(double swell, const Rect& around, double blurRadius)
{
    const double r = std::max(blurRadius, 0.0);
    const Rect b = bloomOval(around, r);
    const double hx = b.width() / 2 + r;
    const double hy = b.height() / 2 + r;
    const double m = std::min(hx, hy);
    if (!(m > 0)) return {swell, swell};
    return {1 + (swell - 1) * m / hx, 1 + (swell - 1) * m / hy};
}

}  // namespace GlowGeometry

namespace GlowImage {

std::optional<Layout> layout(const Rect& coreBounds, const Rect& lit, double radius, double scale)
{
    if (lit.isEmpty() || !(scale > 0)) return std::nullopt;
    const double r = std::max(radius, 0.0);
    Layout out;
    out.bloom = GlowGeometry::bloomOval(lit, r);
    Rect all = lit.united(out.bloom);
    if (!coreBounds.isNull()) all = all.united(coreBounds);
    out.frame = all.integral().grownBy(roomPerRadius * r);
    const double w = out.frame.width() * scale;
    const double h = out.frame.height() * scale;
    if (!std::isfinite(w) || !std::isfinite(h) || w < 1 || h < 1 || w > 1 << 15 || h > 1 << 15)
        return std::nullopt;
    out.pixelWidth = static_cast<int>(w);
    out.pixelHeight = static_cast<int>(h);
    out.coreBlur = shadowPerBlurRadius * coreShare * r * scale;
    out.bloomBlur = shadowPerBlurRadius * r * scale;
    return out;
}

}  // namespace GlowImage

}  // namespace vireko
