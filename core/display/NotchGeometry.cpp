#include "core/display/NotchGeometry.h"

namespace vireko {

NotchGeometry NotchGeometry::compute(const Rect& screenFrame, double topInset,
                                     const std::optional<Rect>& auxLeft, const std::optional<Rect>& auxRight)
{
    NotchGeometry geometry{screenFrame, std::nullopt};
    // Written as "not greater" so that a value that is not a number also means no notch.
    if (!(topInset > 0) || !auxLeft || !auxRight) return geometry;
    const double left = auxLeft->maxX();
    const double right = auxRight->minX();
    if (!(right > left)) return geometry;
    geometry.notchRect = Rect(left, screenFrame.maxY() - topInset, right - left, topInset);
    return geometry;
}

NotchGeometry NotchGeometry::resolve(const NotchGeometry& live, const std::optional<NotchGeometry>& cached)
{
    if (live.hasNotch() || !cached || !cached->hasNotch()) return live;
    if (cached->screenFrame.width() != live.screenFrame.width() ||
        cached->screenFrame.height() != live.screenFrame.height())
        return live;
    const double dx = live.screenFrame.minX() - cached->screenFrame.minX();
    const double dy = live.screenFrame.minY() - cached->screenFrame.minY();
    return NotchGeometry{live.screenFrame, cached->notchRect->offsetBy(dx, dy)};
}

}  // namespace vireko
