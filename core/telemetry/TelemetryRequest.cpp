#include "core/telemetry/TelemetryRequest.h"

#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vireko {

namespace {

// Seconds since 2001 of 0001-01-01 and of 9999-12-31 23:59:59, both UTC.
constexpr double earliestSeconds = -63113904000.0;
constexpr double latestSeconds = 252423993599.0;

// Escapes as the endpoint's reference writer does: quote, backslash and slash with a backslash, the common
// control characters by their short names, the other control characters as \u00xx; the rest as UTF-8.
void appendString(QByteArray& out, const QString& text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (const char ch : text.toUtf8()) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '/':
                out += "\\/";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 0xf];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

// Compact, keys in ascending order at every level. The body holds only strings, booleans, whole numbers
// and objects.
void appendValue(QByteArray& out, const QJsonValue& value)
{
    switch (value.type()) {
        case QJsonValue::Bool:
            out += value.toBool() ? "true" : "false";
            break;
        case QJsonValue::Double:
            out += QByteArray::number(value.toInteger());
            break;
        case QJsonValue::String:
            appendString(out, value.toString());
            break;
        case QJsonValue::Object: {
            const QJsonObject object = value.toObject();
            QStringList keys = object.keys();
            std::sort(keys.begin(), keys.end());
            out += '{';
            for (qsizetype i = 0; i < keys.size(); ++i) {
                if (i > 0) out += ',';
                appendString(out, keys[i]);
                out += ':';
                appendValue(out, object.value(keys[i]));
            }
            out += '}';
            break;
        }
        default:
            out += "null";
    }
}

}  // namespace

QByteArray TelemetryRequest::body(const QString& token, const QString& distinctID, const QString& appVersion,
                                  const QString& systemVersion, Date at) const
{
    const QString time = timestamp(at);
    if (time.isEmpty()) return {};

    QJsonObject properties{
        {u"$process_person_profile"_s, false}, {u"$geoip_disable"_s, true}, {u"$lib"_s, u"vireko"_s},
        {u"app_version"_s, appVersion},        {u"macos"_s, systemVersion},
    };
    if (kind) properties.insert(u"kind"_s, rawValue(*kind));
    if (count) properties.insert(u"count"_s, QJsonValue(*count));

    const QJsonObject top{
        {u"api_key"_s, token},  {u"event"_s, rawValue(event)}, {u"distinct_id"_s, distinctID},
        {u"timestamp"_s, time}, {u"properties"_s, properties},
    };
    QByteArray out;
    appendValue(out, top);
    return out;
}

QUrl TelemetryRequest::endpoint(const QUrl& host)
{
    QUrl url = host;
    QString path = url.path(QUrl::FullyEncoded);
    if (!path.endsWith(u'/')) path += u'/';
    url.setPath(path + u"i/v0/e/"_s, QUrl::TolerantMode);
    return url;
}

QString TelemetryRequest::timestamp(Date at)
{
    // Whole seconds, the fraction dropped (never rounded up into the next second).
    const Date whole(std::floor(at.seconds));
    if (!(whole.seconds >= earliestSeconds && whole.seconds <= latestSeconds)) return {};
    return whole.toDateTime().toString(u"yyyy-MM-dd'T'HH:mm:ss'Z'"_s);
}

}  // namespace vireko
