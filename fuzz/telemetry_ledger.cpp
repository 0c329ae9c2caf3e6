// Fuzzes the telemetry ledger reader: a ledger that reads writes back to itself, and requests made from
// it give bodies that any JSON reader reads back.
#include "core/telemetry/TelemetryLedger.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstddef>
#include <cstdint>

using namespace vireko;

namespace {

void require(bool condition)
{
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    auto ledger = TelemetryLedger::fromJson(bytes);
    if (!ledger) return 0;
    require(TelemetryLedger::fromJson(ledger->toJson()) == ledger);

    const QString day = ledger->summarisedOn.value_or(QString());
    for (const TelemetryRequest& request : ledger->unsent()) {
        require(isMilestone(request.event));
        const QByteArray body = request.body(day, day, day, day, Date(ledger->captured % 1000000000));
        const QJsonDocument read = QJsonDocument::fromJson(body);
        require(read.isObject());
        require(read.object().value(QLatin1String("event")).toString() == rawValue(request.event));
        ledger->confirm(request.event);
    }
    require(ledger->unsent().isEmpty());

    if (const auto summary = ledger->summary(day + QLatin1Char('x'))) {
        require(summary->count && *summary->count > 0);
        ledger->arrived({ShelfItem{}});
        ledger->confirmSummary(*summary, day);
        require(ledger->captured >= 0);
    }
    return 0;
}
