// The preview window's placement on its screen and the fill of its transition picture.
#include "core/preview/PreviewPlacement.h"

#include <algorithm>
#include <cmath>

namespace vireko::PreviewPlacement {

Rect centred(const Rect& visible, const Rect& frame)
{
    const Rect v = visible.standardized();
    const double w = std::max(0.0, std::min(v.width() - margin, frame.width()));
    const double h = std::max(0.0, std::min(v.height() - margin, frame.height()));
    return Rect(v.midX() - w / 2, v.midY() - h / 2, w, h);
}

std::optional<Rect> recentred(const Rect& visible, const Rect& frame)
{
    const Rect target = centred(visible, frame);
    const Rect f = frame.standardized();
    if (std::abs(target.origin.x - f.origin.x) <= tolerance &&
        std::abs(target.origin.y - f.origin.y) <= tolerance)
        return std::nullopt;
    return target;
}

Rect filled(Size target, Size thumbnail)
{
    if (target.width <= 0 || target.height <= 0 || thumbnail.width <= 0 || thumbnail.height <= 0) return {};
    const double s = std::max(target.width / thumbnail.width, target.height / thumbnail.height);
    const double w = thumbnail.width * s;
    const double h = thumbnail.height * s;
    return Rect((target.width - w) / 2, (target.height - h) / 2, w, h);
}

}  // namespace vireko::PreviewPlacement
