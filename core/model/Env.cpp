#include "core/model/Env.h"

#include "core/model/Text.h"

#include <locale.h>
#include <QProcessEnvironment>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vireko::Env {

Environment process()
{
    Environment env;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString& key : system.keys())
        env.insert(key, system.value(key));
    return env;
}

std::optional<QString> string(const QString& name, const Environment& env)
{
    const auto it = env.constFind(name);
    if (it == env.constEnd()) return std::nullopt;
    QString value = text::trimmed(*it);
    if (value.isEmpty()) return std::nullopt;
    return value;
}

std::optional<qint64> parseInteger(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size()) return std::nullopt;
    // Accumulate as a negative number so that the most negative value fits.
    qint64 value = 0;
    constexpr qint64 minimum = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        const int digit = c - u'0';
        if (value < (minimum + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == minimum) return std::nullopt;
        value = -value;
    }
    return value;
}

std::optional<double> parseDouble(const QString& text)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const QByteArray bytes = text.toUtf8();
    // strtod would pass over leading line breaks; a value is read as a whole or not at all.
    if (bytes.isEmpty() || std::isspace(static_cast<unsigned char>(bytes.front()))) return std::nullopt;
    char* end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, cLocale);
    if (end != bytes.constData() + bytes.size()) return std::nullopt;
    return value;
}

qint64 integer(const QString& name, qint64 defaultValue, ClosedRange<qint64> range, const Environment& env)
{
    const auto raw = string(name, env);
    if (!raw) return defaultValue;
    const auto value = parseInteger(*raw);
    if (!value || !range.contains(*value)) return defaultValue;
    return *value;
}

double number(const QString& name, double defaultValue, ClosedRange<double> range, const Environment& env)
{
    const auto raw = string(name, env);
    if (!raw) return defaultValue;
    const auto value = parseDouble(*raw);
    if (!value || !std::isfinite(*value) || !range.contains(*value)) return defaultValue;
    return *value;
}

bool flag(const QString& name, const Environment& env)
{
    const auto raw = string(name, env);
    if (!raw) return false;
    const QString lower = raw->toLower();
    return lower == QLatin1String("1") || lower == QLatin1String("true") || lower == QLatin1String("yes");
}

}  // namespace vireko::Env
