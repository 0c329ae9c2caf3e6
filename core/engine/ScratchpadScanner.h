// Finding the agent's scratchpad folders below the scratch root.
#pragma once

#include "core/model/Env.h"

#include <QString>

namespace vireko {

class ScratchpadScanner {
public:
    // VIREKO_SCRATCH_ROOT when set, else "/tmp/claude-" and the user's numeric id.
    static QString defaultRoot(const Env::Environment& env = Env::process());
};

}  // namespace vireko
