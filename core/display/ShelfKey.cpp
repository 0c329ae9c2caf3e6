#include "core/display/ShelfKey.h"

namespace vireko {

namespace {

// macOS virtual key codes.
constexpr int keyLeft = 123;
constexpr int keyRight = 124;
constexpr int keyDown = 125;
constexpr int keyUp = 126;
constexpr int keyEscape = 53;
constexpr int keySpace = 49;

}  // namespace

std::optional<ShelfKey> shelfKey(const KeyDown& event, int compareKey)
{
    if (event.shift || event.control || event.option || event.command) return std::nullopt;
    switch (event.keyCode) {
        case keyLeft:
            return ShelfKey::left;
        case keyRight:
            return ShelfKey::right;
        case keyDown:
            return ShelfKey::down;
        case keyUp:
            return ShelfKey::up;
        case keyEscape:
            return event.isRepeat ? std::nullopt : std::optional(ShelfKey::escape);
        case keySpace:
            return event.isRepeat ? std::nullopt : std::optional(ShelfKey::space);
        default:
            break;
    }
    if (event.keyCode == compareKey && !event.isRepeat) return ShelfKey::compare;
    return std::nullopt;
}

}  // namespace vireko
