#include "core/shelf/ScrollEvent.h"

#include "core/motion/Motion.h"

#include <cmath>

namespace vireko {

double ScrollEvent::delta() const
{
    // Compared by magnitude: taking the larger signed value would lose every scroll toward negative deltas.
    double d = std::abs(deltaX) > std::abs(deltaY) ? deltaX : deltaY;
    if (!precise) d *= Motion::lineScroll;
    return -d;
}

StripScroll::Input ScrollEvent::input() const
{
    const double d = delta();
    if (momentumPhase != 0) {
        if (momentumPhase & (ended | cancelled)) return StripScroll::Input::momentumEnded();
        return StripScroll::Input::momentum(d, timestamp);
    }
    if (phase == 0 || !precise) return StripScroll::Input::line(d);
    if (phase & mayBegin) return StripScroll::Input::press();
    if (phase & (ended | cancelled)) return StripScroll::Input::lifted();
    return StripScroll::Input::touch(d);
}

}  // namespace vireko
