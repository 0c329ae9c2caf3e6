#include "core/model/Json.h"

namespace vireko::json {

Reader Reader::of(const QJsonValue& value)
{
    Reader reader(value.toObject());
    if (!value.isObject()) reader.fail();
    return reader;
}

std::optional<QJsonValue> present(const QJsonObject& object, QLatin1StringView key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd() || it->isNull() || it->isUndefined()) return std::nullopt;
    return *it;
}

std::optional<QJsonValue> Reader::required(QLatin1StringView key)
{
    auto value = present(object_, key);
    if (!value) ok_ = false;
    return value;
}

QString Reader::text(QLatin1StringView key)
{
    const auto value = required(key);
    if (!value) return {};
    if (!value->isString()) {
        ok_ = false;
        return {};
    }
    return value->toString();
}

std::optional<QString> Reader::optionalText(QLatin1StringView key)
{
    const auto value = present(object_, key);
    if (!value) return std::nullopt;
    if (!value->isString()) {
        ok_ = false;
        return std::nullopt;
    }
    return value->toString();
}

Date Reader::date(QLatin1StringView key)
{
    const auto value = required(key);
    if (!value) return {};
    if (!value->isDouble()) {
        ok_ = false;
        return {};
    }
    return Date(value->toDouble());
}

std::optional<Date> Reader::optionalDate(QLatin1StringView key)
{
    const auto value = present(object_, key);
    if (!value) return std::nullopt;
    if (!value->isDouble()) {
        ok_ = false;
        return std::nullopt;
    }
    return Date(value->toDouble());
}

std::optional<qint64> Reader::optionalWhole(QLatin1StringView key)
{
    const auto value = present(object_, key);
    if (!value) return std::nullopt;
    auto whole = wholeNumber(*value);
    if (!whole) ok_ = false;
    return whole;
}

QUrl Reader::url(QLatin1StringView key)
{
    const QString raw = text(key);
    if (!ok_) return {};
    auto parsed = parseUrl(raw);
    if (!parsed) {
        ok_ = false;
        return {};
    }
    return *parsed;
}

std::optional<QUrl> Reader::optionalUrl(QLatin1StringView key)
{
    const auto raw = optionalText(key);
    if (!raw) return std::nullopt;
    auto parsed = parseUrl(*raw);
    if (!parsed) ok_ = false;
    return parsed;
}

QJsonArray Reader::array(QLatin1StringView key)
{
    const auto value = required(key);
    if (!value) return {};
    if (!value->isArray()) {
        ok_ = false;
        return {};
    }
    return value->toArray();
}

std::optional<QJsonArray> Reader::optionalArray(QLatin1StringView key)
{
    const auto value = present(object_, key);
    if (!value) return std::nullopt;
    if (!value->isArray()) {
        ok_ = false;
        return std::nullopt;
    }
    return value->toArray();
}

std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble()) return std::nullopt;
    // Qt keeps integers that fit in 64 bits exactly; two different fallbacks tell "not integral" apart.
    const qint64 a = value.toInteger(0);
    const qint64 b = value.toInteger(1);
    if (a != b) return std::nullopt;
    return a;
}

std::optional<QUrl> parseUrl(const QString& text)
{
    if (text.isEmpty()) return std::nullopt;
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) return std::nullopt;
    return url;
}

QString urlText(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

void Writer::optionalText(QLatin1StringView key, const std::optional<QString>& value)
{
    if (value) object_.insert(key, *value);
}

void Writer::date(QLatin1StringView key, Date value)
{
    if (!value.isFinite()) {
        ok_ = false;
        return;
    }
    object_.insert(key, value.seconds);
}

void Writer::optionalDate(QLatin1StringView key, const std::optional<Date>& value)
{
    if (value) date(key, *value);
}

void Writer::optionalWhole(QLatin1StringView key, const std::optional<qint64>& value)
{
    if (value) object_.insert(key, QJsonValue(*value));
}

void Writer::optionalUrl(QLatin1StringView key, const std::optional<QUrl>& value)
{
    if (value) url(key, *value);
}

}  // namespace vireko::json
