// A stored key combination (macOS virtual key code, Carbon modifier mask) written the way desktop shortcut
// services take a preferred trigger: modifiers CTRL, ALT, SHIFT, LOGO, then the key's keysym name, joined
// with "+" ("CTRL+ALT+space").
#pragma once

#include <QString>
#include <optional>

namespace vireko::ShortcutTrigger {

// Nothing for a key without a name in the key-name table.
std::optional<QString> fromStored(qint64 keyCode, qint64 modifiers);

}  // namespace vireko::ShortcutTrigger
