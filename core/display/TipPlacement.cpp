#include "core/display/TipPlacement.h"

#include <algorithm>

namespace vireko::TipPlacement {

Rect frame(const Size& size, const Point& textOrigin, Edge edge, const Size& padding, const Rect& bounds,
           const std::optional<Rect>& avoid)
{
    const double w = std::min(size.width, bounds.width());
    const double h = std::min(size.height, bounds.height());
    double x = textOrigin.x - padding.width;
    double y = edge == Edge::top ? textOrigin.y - padding.height : textOrigin.y + padding.height - h;
    // The upper limit first, the lower one last: the minimum edge wins when both apply.
    x = std::max(bounds.minX(), std::min(bounds.maxX() - w, x));
    y = std::max(bounds.minY(), std::min(bounds.maxY() - h, y));
    if (avoid && Rect(x, y, w, h).intersects(*avoid))
        y = std::max(bounds.minY(), std::min(bounds.maxY() - h, avoid->maxY()));
    return Rect(x, y, w, h);
}

}  // namespace vireko::TipPlacement
