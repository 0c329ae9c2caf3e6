// Strict reading and careful writing of the stored JSON records: a missing or null required key, or a
// value of the wrong type, fails the record; absent optionals are left out when writing, never null.
#pragma once

#include "core/model/Date.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <optional>

namespace vireko::json {

// Reads fields of one object; the first failing read marks the whole record failed.
class Reader {
public:
    explicit Reader(const QJsonObject& object) : object_(object) {}
    // A reader of a value that is not an object fails at once.
    static Reader of(const QJsonValue& value);

    bool ok() const { return ok_; }
    void fail() { ok_ = false; }

    QString text(QLatin1StringView key);
    std::optional<QString> optionalText(QLatin1StringView key);
    Date date(QLatin1StringView key);
    std::optional<Date> optionalDate(QLatin1StringView key);
    std::optional<qint64> optionalWhole(QLatin1StringView key);
    QUrl url(QLatin1StringView key);
    std::optional<QUrl> optionalUrl(QLatin1StringView key);
    QJsonArray array(QLatin1StringView key);
    std::optional<QJsonArray> optionalArray(QLatin1StringView key);

private:
    std::optional<QJsonValue> required(QLatin1StringView key);

    QJsonObject object_;
    bool ok_ = true;
};

// The value under a key, or nothing when it is missing or null.
std::optional<QJsonValue> present(const QJsonObject& object, QLatin1StringView key);
// A whole number held by a JSON number (an integral value inside the signed 64-bit range).
std::optional<qint64> wholeNumber(const QJsonValue& value);
// A URL text as stored: an absolute, valid URL.
std::optional<QUrl> parseUrl(const QString& text);
QString urlText(const QUrl& url);

// Writes fields of one object; a date that is not finite cannot be written and fails the record.
class Writer {
public:
    bool ok() const { return ok_; }
    QJsonObject object() const { return object_; }

    void text(QLatin1StringView key, const QString& value) { object_.insert(key, value); }
    void optionalText(QLatin1StringView key, const std::optional<QString>& value);
    void date(QLatin1StringView key, Date value);
    void optionalDate(QLatin1StringView key, const std::optional<Date>& value);
    void optionalWhole(QLatin1StringView key, const std::optional<qint64>& value);
    void url(QLatin1StringView key, const QUrl& value) { object_.insert(key, urlText(value)); }
    void optionalUrl(QLatin1StringView key, const std::optional<QUrl>& value);
    void value(QLatin1StringView key, const QJsonValue& value) { object_.insert(key, value); }

private:
    QJsonObject object_;
    bool ok_ = true;
};

}  // namespace vireko::json
