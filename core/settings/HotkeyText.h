// The text of a stored key (macOS virtual key code with a Carbon modifier mask), the table of key names,
// and what the two key recorders do with a pressed key.
#pragma once

#include "core/model/KeyTable.h"

#include <QString>
#include <map>
#include <optional>

namespace vireko {

namespace HotkeyText {

// 68 names: 20 special keys (named in words, as Linux desktops write them), A–Z, 0–9 and F1–F12.
const std::map<qint64, QString>& keyNames();
std::optional<QString> keyName(qint64 keyCode);
// The modifiers the Linux way, each followed by "+", in the order Ctrl, Alt, Shift, Super: "Ctrl+Alt+".
QString modifierText(qint64 modifiers);
// The modifiers, then the key's name or "Key " and its code: "Ctrl+Alt+Space", "Ctrl+Shift+K", "V".
QString format(qint64 keyCode, qint64 modifiers);
// A note when the desktop itself usually takes the combination before us; nothing otherwise.
std::optional<QString> conflictNote(qint64 keyCode, qint64 modifiers);

}  // namespace HotkeyText

namespace KeyRecording {

constexpr qint64 escapeKey = 53;

enum class Outcome { cancel, beep, store };

struct Decision {
    Outcome outcome = Outcome::beep;
    qint64 keyCode = 0;
    qint64 modifiers = 0;
    bool operator==(const Decision&) const = default;
};

// The shortcut: Escape cancels; a key without Control, Alt or Super beeps; so does a key the stored form has
// no code for; anything else is stored with its modifiers (Shift kept when held with one of the three).
Decision shortcut(std::optional<qint64> keyCode, KeyModifiers modifiers);
// The compare key: Escape cancels; any modifier, a reserved key or a key without a name beeps.
Decision compareKey(std::optional<qint64> keyCode, KeyModifiers modifiers);

}  // namespace KeyRecording

}  // namespace vireko
