#include "core/compare/CompareMode.h"

namespace vireko {

std::optional<CompareMode> compareModeFromRaw(int raw)
{
    if (raw < 0 || raw >= static_cast<int>(allCompareModes.size())) return std::nullopt;
    return allCompareModes[static_cast<size_t>(raw)];
}

QString title(CompareMode mode)
{
    switch (mode) {
        case CompareMode::step:
            return QStringLiteral("Step");
        case CompareMode::wipe:
            return QStringLiteral("Swipe");
        case CompareMode::difference:
            return QStringLiteral("Difference");
    }
    return QString();
}

}  // namespace vireko
