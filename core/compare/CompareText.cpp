#include "core/compare/CompareText.h"

#include <QDateTime>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vireko::CompareText {

namespace {

QDateTime inZone(Date date, const QTimeZone& zone)
{
    return date.toDateTime().toTimeZone(zone);
}

QString whole(double value)
{
    return QString::number(static_cast<long long>(std::trunc(value)));
}

}  // namespace

QString formatDate(Date date, int key, const QTimeZone& zone)
{
    static const QString formats[4] = {u"HH:mm"_s, u"d MMM yyyy, HH:mm"_s, u"HH:mm:ss"_s,
                                       u"d MMM yyyy, HH:mm:ss"_s};
    // English month names whatever the desktop's language, like every other text of the viewer.
    static const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    return locale.toString(inZone(date, zone), formats[std::clamp(key, 0, 3)]);
}

int dateKey(Date date, Date now, bool seconds, const QTimeZone& zone)
{
    const bool today = inZone(date, zone).date() == inZone(now, zone).date();
    return (today ? 0 : 1) + (seconds ? 2 : 0);
}

bool sharesMinute(const QList<CompareEntry>& entries)
{
    QSet<long long> minutes;
    for (const CompareEntry& entry : entries)
        minutes.insert(static_cast<long long>(std::trunc(entry.date.unixSeconds() / 60)));
    return minutes.size() < entries.size();
}

QString versionLabel(const QList<CompareEntry>& entries, int index, Date now, const QTimeZone& zone)
{
    if (index < 0 || index >= entries.size()) return {};
    const Date date = entries.at(index).date;
    return u"Version %1 of %2  %3  %4"_s.arg(index + 1)
        .arg(entries.size())
        .arg(QChar(middleDot))
        .arg(formatDate(date, dateKey(date, now, sharesMinute(entries), zone), zone));
}

QString dimensions(Size size)
{
    return whole(size.width) + u'\u00D7' + whole(size.height);
}

QString detailText(const QList<CompareEntry>& entries, int index)
{
    if (index < 0 || index >= entries.size()) return u" "_s;
    const auto& shown = entries.at(index).pixels;
    if (!shown || !(shown->width > 0)) return u" "_s;
    if (index > 0) {
        const auto& earlier = entries.at(index - 1).pixels;
        if (earlier && (earlier->width != shown->width || earlier->height != shown->height))
            return dimensions(*earlier) + u" \u2192 "_s + dimensions(*shown);
    }
    return dimensions(*shown);
}

QString promptLine(const QList<CompareEntry>& entries, int index)
{
    if (index < 0 || index >= entries.size() || !entries.at(index).prompt) return {};
    return u'\u201C' + *entries.at(index).prompt + u'\u201D';
}

QString stripTime(const CompareEntry& entry, bool seconds, const QTimeZone& zone)
{
    return formatDate(entry.date, seconds ? 2 : 0, zone);
}

QString versionTag(int index)
{
    return u"v"_s + QString::number(index + 1);
}

QString differenceCaption(int index)
{
    return versionTag(index - 1) + u" vs "_s + versionTag(index);
}

QString stepLabel(const QString& title, int index, int count)
{
    // One pass: a title that holds "%2" stays as it is.
    return u"%1, version %2 of %3"_s.arg(title, QString::number(index + 1), QString::number(count));
}

QString wipeLabel(int index)
{
    return u"Swipe between version %1 and %2"_s.arg(index).arg(index + 1);
}

QString wipeValue(double wipe)
{
    // Cut, not rounded: a divider just short of the edge does not read as all the way.
    const double percent = std::isfinite(wipe) ? std::trunc(wipe * 100) : 0;
    return QString::number(static_cast<long long>(percent)) + u" percent"_s;
}

QString differenceLabel(int index)
{
    return u"Difference between version %1 and %2"_s.arg(index).arg(index + 1);
}

QString stripValue(int index, int count)
{
    return u"%1 of %2"_s.arg(index + 1).arg(count);
}

double adjustWipe(double wipe, double delta)
{
    return std::min(1.0, std::max(0.0, wipe + delta));
}

}  // namespace vireko::CompareText
