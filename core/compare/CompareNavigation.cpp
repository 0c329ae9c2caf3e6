#include "core/compare/CompareNavigation.h"

#include <algorithm>
#include <cmath>

namespace vireko::CompareNavigation {

int step(int index, int delta, int count)
{
    if (count < 1) return 0;
    // Summed wide so that extreme deltas clamp instead of overflowing.
    const long long s = static_cast<long long>(index) + delta;
    if (s < 1) return 0;
    return static_cast<int>(std::min<long long>(count - 1, s));
}

int version(double x, double width, int count)
{
    if (!std::isfinite(x) || !(width > 0) || count < 1) return 0;
    // Kept in floating point until clamped, so a position far off the strip cannot overflow an int.
    const double i = std::floor(count * (x / width));
    if (!(i >= 1)) return 0;
    return i >= count - 1 ? count - 1 : static_cast<int>(i);
}

double wipe(double x, double width)
{
    if (!std::isfinite(x) || !(width > 0)) return 0.5;
    const double r = x / width;
    if (r <= 0) return 0;
    if (r > 1) return 1;
    return r;
}

CompareMode cycle(CompareMode mode, int step)
{
    constexpr int n = static_cast<int>(allCompareModes.size());
    int m = (rawValue(mode) + step % n) % n;
    if (m < 0) m += n;
    return allCompareModes[static_cast<size_t>(m)];
}

int follow(const std::optional<QUrl>& shown, bool wasNewest, const QList<QUrl>& versions)
{
    if (versions.isEmpty()) return 0;
    if (wasNewest) return static_cast<int>(versions.size() - 1);
    if (!shown) return 0;
    const qsizetype i = versions.indexOf(*shown);
    return i < 0 ? 0 : static_cast<int>(i);
}

std::optional<ShelfItem> target(const QString& compared, const std::optional<QString>& path,
                                const QString& session, const QList<ShelfItem>& items)
{
    for (const ShelfItem& item : items) {
        if (item.id == compared) return item;
    }
    if (!path) return std::nullopt;
    const ShelfItem* best = nullptr;
    for (const ShelfItem& item : items) {
        if (item.sourcePath != path || item.sessionID != session || item.kind != ShelfItemKind::image)
            continue;
        // Only a strictly later date replaces the one held, so among equal dates the first wins.
        if (!best || item.createdAt > best->createdAt) best = &item;
    }
    if (!best) return std::nullopt;
    return *best;
}

CompareMode effective(CompareMode mode, int index)
{
    return index > 0 ? mode : CompareMode::step;
}

}  // namespace vireko::CompareNavigation
