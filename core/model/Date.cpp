#include "core/model/Date.h"

#include <QTimeZone>
#include <algorithm>
#include <ctime>

namespace vireko {

Date Date::now()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return fromUnix(static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9);
}

Date Date::fromDateTime(const QDateTime& dateTime)
{
    return fromUnix(static_cast<double>(dateTime.toMSecsSinceEpoch()) / 1000.0);
}

QDateTime Date::toDateTime() const
{
    const double ms = std::floor(unixSeconds() * 1000.0);
    if (std::isnan(ms)) return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(
        static_cast<qint64>(std::clamp(ms, -dateTimeLimitMs, dateTimeLimitMs)), Qt::UTC);
}

}  // namespace vireko
