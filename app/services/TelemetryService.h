// What the application delegate asks of the telemetry controller.
#pragma once

#include "core/model/ShelfItem.h"

#include <vector>

namespace vireko {

class TelemetryService {
public:
    virtual ~TelemetryService() = default;
    virtual void setEnabled(bool enabled) = 0;
    virtual void arrived(const std::vector<ShelfItem>& items) = 0;
    virtual void viewed(const ShelfItem& item) = 0;
};

}  // namespace vireko
