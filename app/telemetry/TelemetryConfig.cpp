/*
 * Reads the capture host and token from the information dictionary and derives the address events
 * are posted to.
 */
#include "app/telemetry/TelemetryConfig.h"

#include "core/telemetry/TelemetryRequest.h"
#include "core/update/UpdateFeed.h"

namespace vireko {

std::optional<QUrl> TelemetryConfig::endpoint() const
{
    // Only the host matters here; a missing token doesn't show in the result, so senders check it
    // separately.
    if (!host) return std::nullopt;
    return TelemetryRequest::endpoint(*host);
}

TelemetryConfig TelemetryConfig::from(const InfoDictionary& info)
{
    TelemetryConfig config;
    // A host the address rule rejects leaves the field empty, and isConfigured() then answers
    // false.
    if (const auto host = info.string(InfoDictionary::telemetryHostKey))
        config.host = UpdateFeed::releaseURL(*host, false);
    if (const auto token = info.string(InfoDictionary::telemetryKeyKey))
        config.token = UpdateFeed::trimmedText(*token);
    return config;
}

const TelemetryConfig& TelemetryConfig::shared()
{
    static const TelemetryConfig config = from(InfoDictionary::main());
    return config;
}

}  // namespace vireko
