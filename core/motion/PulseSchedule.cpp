#include "core/motion/PulseSchedule.h"

#include <algorithm>

namespace vireko::PulseSchedule {

std::vector<Step> steps(int pulses)
{
    const int count = std::max(1, pulses);
    std::vector<Step> out;
    out.reserve(size_t(count) * 2);
    for (int i = 0; i < count; ++i) {
        out.push_back(Step::up);
        out.push_back(Step::down);
    }
    return out;
}

}  // namespace vireko::PulseSchedule
