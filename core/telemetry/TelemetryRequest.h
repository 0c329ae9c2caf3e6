// One usage event to send, and the exact JSON body of its capture request.
#pragma once

#include "core/model/Date.h"
#include "core/model/ShelfItemKind.h"
#include "core/telemetry/TelemetryEvent.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace vireko {

struct TelemetryRequest {
    TelemetryEvent event = TelemetryEvent::appLaunched;
    std::optional<ShelfItemKind> kind;  // the kind of the item that reached a milestone
    std::optional<qint64> count;        // the items of a daily summary

    TelemetryRequest() = default;
    explicit TelemetryRequest(TelemetryEvent event, std::optional<ShelfItemKind> kind = std::nullopt,
                              std::optional<qint64> count = std::nullopt)
        : event(event), kind(kind), count(count)
    {
    }

    bool operator==(const TelemetryRequest&) const = default;

    // Compact UTF-8 JSON with sorted keys: the token, the event, the machine identifier, the time in whole
    // UTC seconds and the fixed properties with the kind and count when present. `systemVersion` goes out
    // as "macos", the name the endpoint's format has for it. Nothing else (no path, title or prompt) is
    // ever sent. Empty only for a date that cannot be written.
    QByteArray body(const QString& token, const QString& distinctID, const QString& appVersion,
                    const QString& systemVersion, Date at) const;

    // The capture address under a host: its path with "i/v0/e/" added as further segments (not resolved
    // against it, so a host with a path keeps that path).
    static QUrl endpoint(const QUrl& host);
    // `at` as 2025-03-07T09:15:02Z; empty for a date outside the years 1 to 9999.
    static QString timestamp(Date at);
};

}  // namespace vireko
