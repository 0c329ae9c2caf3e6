#include "core/views/ScrollTopPin.h"

#include <cmath>

namespace vireko {

bool ScrollTopPin::setPinned(bool pinned)
{
    const bool was = pinned_;
    pinned_ = pinned;
    return pinned && !was;
}

double ScrollTopPin::hold(double offset) const
{
    if (!pinned_ || std::abs(offset) <= tolerance) return offset;
    return 0;
}

bool ScrollTopPin::wheel(double deltaY, bool gestureBegan, bool inside)
{
    if (!pinned_ || !inside) return false;
    if (deltaY == 0 && !gestureBegan) return false;
    pinned_ = false;
    return true;
}

}  // namespace vireko
