#include "core/display/ShelfLayoutKind.h"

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

}  // namespace vireko
