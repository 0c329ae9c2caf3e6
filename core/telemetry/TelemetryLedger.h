// What telemetry remembers between launches: milestones reached and sent, items captured since the last
// accepted daily summary, and the day of that summary. Stored as "telemetry.json" in the support folder.
#pragma once

#include "core/model/Date.h"
#include "core/model/ShelfItem.h"
#include "core/model/ShelfItemKind.h"
#include "core/telemetry/TelemetryEvent.h"
#include "core/telemetry/TelemetryRequest.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>
#include <set>

namespace vireko {

struct TelemetryLedger {
    static constexpr const char* fileName = "telemetry.json";

    // Event raw value → raw value of the kind that reached it ("" when none was given); never rewritten.
    QMap<QString, QString> reached;
    std::set<QString> sent;               // milestones whose request the endpoint accepted
    qint64 captured = 0;                  // items since the last accepted summary
    std::optional<QString> summarisedOn;  // day() of the last accepted summary

    bool operator==(const TelemetryLedger&) const = default;

    // Counts the items and marks the screenshot and artifact milestones by the first item of each.
    void arrived(const QList<ShelfItem>& items);
    // Marks a milestone the first time only; other events are never stored.
    void reach(TelemetryEvent event, std::optional<ShelfItemKind> kind);
    void viewed(const ShelfItem& item);
    // Milestones reached and not yet accepted, in event order.
    QList<TelemetryRequest> unsent() const;
    void confirm(TelemetryEvent event);
    // The day's count of items, once per day and only when there is something to count.
    std::optional<TelemetryRequest> summary(const QString& day) const;
    // Items that arrived after the summary was made stay counted for the next one.
    void confirmSummary(const TelemetryRequest& request, const QString& day);

    // The UTC calendar day, as 2025-03-07.
    static QString day(Date date);

    QByteArray toJson() const;
    // Nothing for anything but a well-formed ledger.
    static std::optional<TelemetryLedger> fromJson(const QByteArray& bytes);
    // The stored ledger; the empty ledger when the file is missing or cannot be read.
    static TelemetryLedger load(const QString& path);
    // Writes atomically (a temporary file in the same folder, flushed to disk, then renamed over the file),
    // creating the folder first; on failure the file is left as it was and `error` says why.
    bool save(const QString& path, QString* error = nullptr) const;
    // save(), logging a failure as "Vireko: could not save telemetry.json: " and the reason.
    bool saveOrLog(const QString& path) const;
};

}  // namespace vireko
