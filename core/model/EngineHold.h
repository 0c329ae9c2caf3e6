// What of a settings change reaches the engine at once: a lower retention or fewer kept versions make the
// engine delete at once, so they are held back and the rest goes ahead.
#pragma once

#include "core/model/Preferences.h"

namespace vireko {

struct EngineHold {
    static constexpr double holdSeconds = 1.5;

    Preferences staged;  // what the engine gets now
    bool held = false;   // whether some of `wanted` was kept back

    // `applied` is what the engine has now.
    static EngineHold stage(const Preferences& wanted, const Preferences& applied);
};

}  // namespace vireko
