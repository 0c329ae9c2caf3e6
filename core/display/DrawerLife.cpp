#include "core/display/DrawerLife.h"

namespace vireko {

bool DrawerLife::warm(double now, bool open, std::uint32_t display)
{
    coolAt_ = open ? std::nullopt : std::optional(now + keep_);
    return displays_.insert(display).second;
}

void DrawerLife::closed(double now)
{
    if (built()) coolAt_ = now + keep_;
}

DrawerLife::Check DrawerLife::check(double now, bool busy)
{
    if (!built() || !coolAt_) return Check::idle();
    if (now < *coolAt_) return Check::wait(*coolAt_);
    if (busy) {
        coolAt_ = now + keep_;
        return Check::wait(*coolAt_);
    }
    displays_.clear();
    coolAt_.reset();
    return Check::cool();
}

}  // namespace vireko
