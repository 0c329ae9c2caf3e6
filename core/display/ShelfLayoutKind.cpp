#include "core/display/ShelfLayoutKind.h"

#include "core/display/DisplayStyle.h"

namespace vireko {

QString rawValue(ShelfLayoutKind kind)
{
    switch (kind) {
        case ShelfLayoutKind::rail:
            return QStringLiteral("rail");
        case ShelfLayoutKind::stacks:
            return QStringLiteral("stacks");
        case ShelfLayoutKind::column:
            return QStringLiteral("column");
        case ShelfLayoutKind::sideStacks:
            return QStringLiteral("sideStacks");
    }
    return {};
}

std::optional<ShelfLayoutKind> shelfLayoutKindFromRaw(const QString& raw)
{
    for (ShelfLayoutKind kind : allShelfLayoutKinds)
        if (rawValue(kind) == raw) return kind;
    return std::nullopt;
}

ShelfLayoutKind resolve(const DisplayStyle& style, LayoutChoice chosen)
{
    const bool stacks = chosen == LayoutChoice::stacks;
    if (isSide(style.position())) return stacks ? ShelfLayoutKind::sideStacks : ShelfLayoutKind::column;
    return stacks ? ShelfLayoutKind::stacks : ShelfLayoutKind::rail;
}

}  // namespace vireko
