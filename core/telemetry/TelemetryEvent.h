// The closed list of usage events telemetry counts, with their wire names.
#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <optional>

namespace vireko {

enum class TelemetryEvent {
    appLaunched,
    firstArtifactDetected,
    firstScreenshotDetected,
    firstItemViewed,
    itemsCaptured,
};

inline constexpr std::array<TelemetryEvent, 5> allTelemetryEvents{
    TelemetryEvent::appLaunched, TelemetryEvent::firstArtifactDetected,
    TelemetryEvent::firstScreenshotDetected, TelemetryEvent::firstItemViewed, TelemetryEvent::itemsCaptured};

QString rawValue(TelemetryEvent event);
std::optional<TelemetryEvent> telemetryEventFromRaw(const QString& raw);
// The first-time milestones: everything but the launch event and the daily count.
bool isMilestone(TelemetryEvent event);

inline size_t qHash(TelemetryEvent event, size_t seed = 0)
{
    return static_cast<size_t>(event) ^ seed;
}

}  // namespace vireko
