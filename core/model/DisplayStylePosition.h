// The screen edge on which the shelf sits.
#pragma once

#include <QString>
#include <array>
#include <optional>

namespace vireko {

enum class DisplayStylePosition { left, top, right, bottom };

inline constexpr std::array<DisplayStylePosition, 4> allDisplayStylePositions{
    DisplayStylePosition::left, DisplayStylePosition::top, DisplayStylePosition::right,
    DisplayStylePosition::bottom};

QString rawValue(DisplayStylePosition position);
std::optional<DisplayStylePosition> displayStylePositionFromRaw(const QString& raw);

// The left and right edges, where the drawer is narrow and tall.
constexpr bool isSide(DisplayStylePosition position)
{
    return position == DisplayStylePosition::left || position == DisplayStylePosition::right;
}

}  // namespace vireko
