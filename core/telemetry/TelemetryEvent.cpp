#include "core/telemetry/TelemetryEvent.h"

namespace vireko {

namespace {

constexpr std::array<const char*, 5> eventNames{"app_launched", "first_artifact_detected",
                                                "first_screenshot_detected", "first_item_viewed",
                                                "items_captured"};

}  // namespace

QString rawValue(TelemetryEvent event)
{
    return QString::fromLatin1(eventNames[static_cast<size_t>(event)]);
}

std::optional<TelemetryEvent> telemetryEventFromRaw(const QString& raw)
{
    for (TelemetryEvent event : allTelemetryEvents)
        if (raw == QLatin1String(eventNames[static_cast<size_t>(event)])) return event;
    return std::nullopt;
}

bool isMilestone(TelemetryEvent event)
{
    return event != TelemetryEvent::appLaunched && event != TelemetryEvent::itemsCaptured;
}

}  // namespace vireko
