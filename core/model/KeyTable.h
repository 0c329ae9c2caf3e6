// The one table between the keys X reports (key codes = evdev codes + 8, modifier bits, Qt keys) and the
// keys preferences store (macOS virtual key codes and the Carbon modifier mask).
#pragma once

#include <QtCore/qnamespace.h>
#include <QtGlobal>
#include <optional>

namespace vireko {

// The four modifiers a stored combination can hold.
struct KeyModifiers {
    bool control = false;
    bool option = false;  // Alt
    bool shift = false;
    bool command = false;  // Super
    bool operator==(const KeyModifiers&) const = default;
    bool none() const { return !control && !option && !shift && !command; }
};

// The X modifier bits that carry Alt and Super; they depend on the server's modifier mapping.
struct XModifierBits {
    quint16 alt = 0x0008;    // Mod1
    quint16 super = 0x0040;  // Mod4
};

class KeyTable {
public:
    // Carbon modifier bits as stored.
    static constexpr quint32 carbonCommand = 256;
    static constexpr quint32 carbonShift = 512;
    static constexpr quint32 carbonCapsLock = 1024;
    static constexpr quint32 carbonOption = 2048;
    static constexpr quint32 carbonControl = 4096;
    // X core modifier bits that never move.
    static constexpr quint16 xShift = 0x0001;
    static constexpr quint16 xLock = 0x0002;
    static constexpr quint16 xControl = 0x0004;

    // An X key code (evdev + 8) to the macOS virtual key code of the key in the same place; nothing for a
    // key the stored form has no code for.
    static std::optional<quint32> macFromX(quint32 xKeyCode);
    // The other way round.
    static std::optional<quint32> xFromMac(quint32 macKeyCode);
    static std::optional<quint32> macFromEvdev(quint32 evdev);
    // For key events whose native scan code is 0 (synthetic, offscreen): the key's meaning instead of its
    // place. Letters, digits and punctuation as on a US layout.
    static std::optional<quint32> macFromQtKey(int key);
    // A key event: the scan code when it has one, else the Qt key.
    static std::optional<quint32> macFromEvent(quint32 nativeScanCode, int qtKey);

    static KeyModifiers fromCarbon(quint32 mask);
    static quint32 carbon(KeyModifiers modifiers);
    static KeyModifiers fromX(quint16 state, XModifierBits bits = {});
    static quint16 x(KeyModifiers modifiers, XModifierBits bits = {});
    static KeyModifiers fromQt(Qt::KeyboardModifiers modifiers);
    static Qt::KeyboardModifiers qt(KeyModifiers modifiers);
};

}  // namespace vireko
