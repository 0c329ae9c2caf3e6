#include "core/shelf/UndoClock.h"

namespace vireko {

UndoClock::UndoClock(double window, double now, bool paused) : window_(window)
{
    if (!paused) runningSince_ = now;
}

void UndoClock::setPaused(bool paused, double now)
{
    if (paused == isPaused()) return;
    if (paused) {
        used_ += now - *runningSince_;
        runningSince_.reset();
    } else {
        runningSince_ = now;
    }
}

double UndoClock::remaining(double now) const
{
    double left = window_ - used_;
    if (runningSince_) left -= now - *runningSince_;
    // Written so that a result that is not a number also gives 0.
    return left >= 0 ? left : 0;
}

}  // namespace vireko
