// The few keys the shelf understands, and the mapping of a key press to one of them.
#pragma once

#include <optional>

namespace vireko {

enum class ShelfKey { space, escape, left, right, up, down, compare };

// A key-down as the panel sees it: the macOS virtual key code and the modifiers held. Caps Lock and the
// keypad or function-key flags that arrow keys carry do not count as modifiers.
struct KeyDown {
    int keyCode = 0;
    bool shift = false;
    bool control = false;
    bool option = false;
    bool command = false;
    bool isRepeat = false;
};

// Nothing while a modifier is held. Arrows repeat; Escape, Space and the compare key act on the first press
// only. The six fixed keys come first, so a compare key set to one of them never gives `compare`.
std::optional<ShelfKey> shelfKey(const KeyDown& event, int compareKey);

}  // namespace vireko
