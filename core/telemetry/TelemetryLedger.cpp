#include "core/telemetry/TelemetryLedger.h"

#include "core/model/AtomicFile.h"
#include "core/model/Json.h"
#include "core/model/Log.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstring>
#include <limits>

using namespace Qt::StringLiterals;

namespace vireko {

namespace {

constexpr qint64 int64Max = std::numeric_limits<qint64>::max();

bool isScreenshot(const ShelfItem& item)
{
    return item.captureID.has_value() || item.sourceKinds.contains(Source::chrome);
}

// Found anywhere but in a watched folder.
bool isArtifact(const ShelfItem& item)
{
    for (Source source : item.sourceKinds)
        if (source != Source::folder) return true;
    return false;
}

}  // namespace

void TelemetryLedger::arrived(const QList<ShelfItem>& items)
{
    // A count read from a damaged file may already sit near the limit; it stops there.
    if (__builtin_add_overflow(captured, items.size(), &captured)) captured = int64Max;
    for (const ShelfItem& item : items) {
        if (isScreenshot(item))
            reach(TelemetryEvent::firstScreenshotDetected, item.kind);
        else if (isArtifact(item))
            reach(TelemetryEvent::firstArtifactDetected, item.kind);
    }
}

void TelemetryLedger::reach(TelemetryEvent event, std::optional<ShelfItemKind> kind)
{
    if (!isMilestone(event)) return;
    const QString key = rawValue(event);
    if (reached.contains(key)) return;
    reached.insert(key, kind ? rawValue(*kind) : QString());
}

void TelemetryLedger::viewed(const ShelfItem& item)
{
    reach(TelemetryEvent::firstItemViewed, item.kind);
}

QList<TelemetryRequest> TelemetryLedger::unsent() const
{
    QList<TelemetryRequest> requests;
    for (TelemetryEvent event : allTelemetryEvents) {
        if (!isMilestone(event)) continue;
        const QString key = rawValue(event);
        const auto entry = reached.constFind(key);
        if (entry == reached.constEnd() || sent.contains(key)) continue;
        requests.append(TelemetryRequest(event, shelfItemKindFromRaw(*entry)));
    }
    return requests;
}

void TelemetryLedger::confirm(TelemetryEvent event)
{
    sent.insert(rawValue(event));
}

std::optional<TelemetryRequest> TelemetryLedger::summary(const QString& day) const
{
    if (captured <= 0) return std::nullopt;
    if (summarisedOn && *summarisedOn == day) return std::nullopt;
    return TelemetryRequest(TelemetryEvent::itemsCaptured, std::nullopt, captured);
}

void TelemetryLedger::confirmSummary(const TelemetryRequest& request, const QString& day)
{
    qint64 left = 0;
    if (__builtin_sub_overflow(captured, request.count.value_or(0), &left))
        left = request.count.value_or(0) > 0 ? 0 : int64Max;
    captured = std::max<qint64>(0, left);
    summarisedOn = day;
}

QString TelemetryLedger::day(Date date)
{
    // The date part of the request's time stamp: both are UTC, whole seconds.
    return TelemetryRequest::timestamp(date).left(10);
}

QByteArray TelemetryLedger::toJson() const
{
    QJsonObject reachedObject;
    for (auto it = reached.constBegin(); it != reached.constEnd(); ++it)
        reachedObject.insert(it.key(), it.value());
    QJsonArray sentArray;
    for (const QString& event : sent)
        sentArray.append(event);
    QJsonObject object{
        {u"reached"_s, reachedObject},
        {u"sent"_s, sentArray},
        {u"captured"_s, QJsonValue(captured)},
    };
    if (summarisedOn) object.insert(u"summarisedOn"_s, *summarisedOn);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<TelemetryLedger> TelemetryLedger::fromJson(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();

    TelemetryLedger ledger;
    const QJsonValue reachedValue = object.value("reached"_L1);
    if (!reachedValue.isObject()) return std::nullopt;
    const QJsonObject reachedObject = reachedValue.toObject();
    for (auto it = reachedObject.constBegin(); it != reachedObject.constEnd(); ++it) {
        if (!it->isString()) return std::nullopt;
        ledger.reached.insert(it.key(), it->toString());
    }

    json::Reader reader(object);
    for (const QJsonValue& value : reader.array("sent"_L1)) {
        if (!value.isString()) return std::nullopt;
        ledger.sent.insert(value.toString());
    }
    const auto captured = reader.optionalWhole("captured"_L1);
    if (!captured) return std::nullopt;
    ledger.captured = *captured;
    ledger.summarisedOn = reader.optionalText("summarisedOn"_L1);
    if (!reader.ok()) return std::nullopt;
    return ledger;
}

TelemetryLedger TelemetryLedger::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return fromJson(file.readAll()).value_or(TelemetryLedger{});
}

bool TelemetryLedger::save(const QString& path, QString* error) const
{
    WriteError failure;
    // The ledger says when the user used the program: only the user may read it.
    const bool saved = writeAtomically(path, toJson(), &failure, 0600);
    if (!saved && error) *error = QString::fromLocal8Bit(std::strerror(static_cast<int>(failure.code)));
    return saved;
}

bool TelemetryLedger::saveOrLog(const QString& path) const
{
    QString reason;
    if (save(path, &reason)) return true;
    Log::write(Log::Category::telemetry, Log::Level::error, u"Vireko: could not save telemetry.json: %1"_s,
               {Log::pub(reason)});
    return false;
}

}  // namespace vireko
