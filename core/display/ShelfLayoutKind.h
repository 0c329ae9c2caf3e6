// The shelf's arrangements: the rail and the column show one session at a time, the stacks all of them.
#pragma once

#include "core/model/PreferenceChoices.h"

#include <QString>
#include <array>
#include <optional>

namespace vireko {

enum class ShelfLayoutKind { rail, stacks, column, sideStacks };

inline constexpr std::array<ShelfLayoutKind, 4> allShelfLayoutKinds{
    ShelfLayoutKind::rail, ShelfLayoutKind::stacks, ShelfLayoutKind::column, ShelfLayoutKind::sideStacks};

QString rawValue(ShelfLayoutKind kind);
std::optional<ShelfLayoutKind> shelfLayoutKindFromRaw(const QString& raw);

class DisplayStyle;
// The arrangement a display shows for the user's layout choice: the side pills get the tall column or side
// stacks, the notch styles and the bottom pill the wide rail or stacks.
ShelfLayoutKind resolve(const DisplayStyle& style, LayoutChoice chosen);

// Item columns per row of a section: rail 3, stacks 0, column 2, side stacks 1.
constexpr int columns(ShelfLayoutKind kind)
{
    switch (kind) {
        case ShelfLayoutKind::rail:
            return 3;
        case ShelfLayoutKind::stacks:
            return 0;
        case ShelfLayoutKind::column:
            return 2;
        case ShelfLayoutKind::sideStacks:
            return 1;
    }
    return 0;
}

}  // namespace vireko
