// The texts the compare viewer builds from its versions: the version label, the details, the strip times,
// the canvas captions and accessibility texts. Dates are written with fixed formats in a fixed locale.
#pragma once

#include "core/compare/CompareEntry.h"

#include <QList>
#include <QString>
#include <QTimeZone>

namespace vireko::CompareText {

inline constexpr char16_t middleDot = u'\u00B7';

// The four date forms, keyed by (1 when not today) + (2 when seconds are wanted): time; date and time;
// time with seconds; date and time with seconds.
QString formatDate(Date date, int key, const QTimeZone& zone = QTimeZone::systemTimeZone());
// The key of the header's date: the date only when it is not today in the zone, seconds when shared.
int dateKey(Date date, Date now, bool seconds, const QTimeZone& zone = QTimeZone::systemTimeZone());
// True when two versions fall within one minute (counted from 1970), so times need their seconds.
bool sharesMinute(const QList<CompareEntry>& entries);

// "Version 2 of 3  ·  14:05"; empty when the index is outside the entries.
QString versionLabel(const QList<CompareEntry>& entries, int index, Date now,
                     const QTimeZone& zone = QTimeZone::systemTimeZone());
// "1024×768": each side cut to a whole number.
QString dimensions(Size size);
// The shown version's size, after the earlier one's and an arrow when they differ; " " when unknown.
QString detailText(const QList<CompareEntry>& entries, int index);
// The shown version's prompt between curly quotes, or empty without one.
QString promptLine(const QList<CompareEntry>& entries, int index);
// The time under a version in the strip: never a date, seconds only when versions share a minute.
QString stripTime(const CompareEntry& entry, bool seconds,
                  const QTimeZone& zone = QTimeZone::systemTimeZone());

// "v3": the 1-based number of the version at an index.
QString versionTag(int index);
QString differenceCaption(int index);
inline constexpr const char* nothingEarlier = "Nothing earlier to compare";

// Accessibility.
QString stepLabel(const QString& title, int index, int count);
QString wipeLabel(int index);
// The divider's position as a cut percentage: 0.999 reads "99 percent".
QString wipeValue(double wipe);
QString differenceLabel(int index);
QString stripValue(int index, int count);
// The wipe moved by an accessible adjustment, kept within 0 … 1.
double adjustWipe(double wipe, double delta);

}  // namespace vireko::CompareText
