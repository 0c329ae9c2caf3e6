// Holding back the settings changes that make the engine delete.
#include "core/model/EngineHold.h"

namespace vireko {

EngineHold EngineHold::stage(const Preferences& wanted, const Preferences& applied)
{
    EngineHold result{wanted, false};
    if (wanted.retentionDays < applied.retentionDays) {
        result.staged.retentionDays = applied.retentionDays;
        result.held = true;
    }
    if (wanted.versionsKept() < applied.versionsKept()) {
        result.staged.compareVersions = applied.compareVersions;
        result.staged.versionsShown = applied.versionsShown;
        result.held = true;
    }
    return result;
}

}  // namespace vireko
