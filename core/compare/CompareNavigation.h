// The compare viewer's rules for turning input and changed versions into a version index or a mode.
// Indices count the versions oldest first: 0 is the oldest, count - 1 the newest.
#pragma once

#include "core/compare/CompareMode.h"
#include "core/model/ShelfItem.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace vireko::CompareNavigation {

// The index moved by delta, held within the versions (never wrapping); 0 without versions.
int step(int index, int delta, int count);
// The version under x in a strip of count equal slots; positions beyond the ends give the end versions.
int version(double x, double width, int count);
// The wipe divider at x as a fraction of the width, 0...1; the middle when x or the width is unusable.
double wipe(double x, double width);
// The mode step places along the picker's order, wrapping at both ends.
CompareMode cycle(CompareMode mode, int step);
// The index to show after the versions changed: the new newest when the newest was shown, else the
// version that was shown, else the oldest.
int follow(const std::optional<QUrl>& shown, bool wasNewest, const QList<QUrl>& versions);
// The item of a new snapshot that now holds the compared image: the same item, or else the newest image
// captured from the same file in the same session.
std::optional<ShelfItem> target(const QString& compared, const std::optional<QString>& path,
                                const QString& session, const QList<ShelfItem>& items);
// The oldest version has nothing earlier to compare with, so it is always shown alone.
CompareMode effective(CompareMode mode, int index);

}  // namespace vireko::CompareNavigation
