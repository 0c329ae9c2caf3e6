// A calendar date as seconds since 2001-01-01 00:00:00 UTC: the one date form of every stored record.
#pragma once

#include <QDateTime>
#include <cmath>
#include <compare>

namespace vireko {

struct Date {
    // Seconds between 1970-01-01 and 2001-01-01, both UTC.
    static constexpr double referenceOffset = 978307200.0;

    double seconds = 0.0;  // since 2001-01-01 00:00:00 UTC

    constexpr Date() = default;
    constexpr explicit Date(double secondsSinceReference) : seconds(secondsSinceReference) {}

    static Date now();
    static constexpr Date fromUnix(double unixSeconds) { return Date(unixSeconds - referenceOffset); }
    static Date fromDateTime(const QDateTime& dateTime);

    constexpr double unixSeconds() const { return seconds + referenceOffset; }
    // UTC, millisecond precision. A date beyond 100 million days of 1970 (a damaged record) is clamped to
    // that bound, which every calendar and time-zone conversion handles; one that is not a number gives an
    // invalid date.
    QDateTime toDateTime() const;
    static constexpr double dateTimeLimitMs = 8.64e15;
    bool isFinite() const { return std::isfinite(seconds); }

    constexpr Date operator+(double delta) const { return Date(seconds + delta); }
    constexpr Date operator-(double delta) const { return Date(seconds - delta); }
    constexpr double operator-(Date other) const { return seconds - other.seconds; }

    constexpr bool operator==(const Date&) const = default;
    constexpr auto operator<=>(const Date& other) const { return seconds <=> other.seconds; }
};

}  // namespace vireko
