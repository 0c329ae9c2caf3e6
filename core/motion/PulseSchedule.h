// The schedule of an arrival pulse: the glow rises to full and falls back to its rest level, once per pulse.
#pragma once

#include <vector>

namespace vireko::PulseSchedule {

enum class Step { up, down };

// [up, down] repeated max(1, pulses) times.
std::vector<Step> steps(int pulses);
// The glow level a step animates to: full after a rise, the rest level after a fall.
constexpr double level(Step after, double rest)
{
    return after == Step::up ? 1.0 : rest;
}

}  // namespace vireko::PulseSchedule
