// When a scheduled update check is due.
#pragma once

#include "core/model/Date.h"

#include <optional>

namespace vireko::UpdateSchedule {

inline constexpr double interval = 86400.0;  // one check a day

// Never while automatic checks are off or the updater is unconfigured; a last check in the future is not due.
bool isDue(std::optional<Date> lastCheck, Date now, bool enabled, bool configured);

}  // namespace vireko::UpdateSchedule
