#include "core/update/UpdateSchedule.h"

namespace vireko::UpdateSchedule {

bool isDue(std::optional<Date> lastCheck, Date now, bool enabled, bool configured)
{
    if (!enabled || !configured) return false;
    if (!lastCheck) return true;
    return now - *lastCheck >= interval;
}

}  // namespace vireko::UpdateSchedule
