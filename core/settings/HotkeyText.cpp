// Key names and recording rules.
#include "core/settings/HotkeyText.h"

#include "core/model/Preferences.h"

#include <algorithm>
#include <array>

namespace vireko {

namespace HotkeyText {

// Turns stored key codes and modifier masks into text, and judges the keys pressed in the two
// recorders. One name table serves it all: format() falls back to a number for a code outside it,
// while compareKey() refuses such a code. Both recorders test for Escape first and for a missing
// code before reading it.
const std::map<qint64, QString>& keyNames()
{
    // Built once, on the first call; later calls return the same map, so the reference stays
    // valid.
    static const std::map<qint64, QString> names = [] {
        std::map<qint64, QString> table{
            {49, QStringLiteral("Space")},  {36, QStringLiteral("Return")},  {48, QStringLiteral("Tab")},
            {51, QStringLiteral("Backspace")}, {117, QStringLiteral("Delete")}, {123, QStringLiteral("Left")},
            {124, QStringLiteral("Right")}, {126, QStringLiteral("Up")},     {125, QStringLiteral("Down")},
            {50, QStringLiteral("`")},     {27, QStringLiteral("-")},  {24, QStringLiteral("=")},
            {33, QStringLiteral("[")},     {30, QStringLiteral("]")},  {41, QStringLiteral(";")},
            {39, QStringLiteral("'")},     {43, QStringLiteral(",")},  {47, QStringLiteral(".")},
            {44, QStringLiteral("/")},     {42, QStringLiteral("\\")},
        };
        // The letter, digit and function-key codes come from the shared key table.
        for (int key = Qt::Key_A; key <= Qt::Key_Z; ++key)
            table[*KeyTable::macFromQtKey(key)] = QString(QChar(key));
        // Qt's codes for digits and capital letters equal their characters, so the key itself
        // gives the name. The lookup is dereferenced unchecked: KeyTable must have a code for each
        // key in these loops.
        for (int key = Qt::Key_0; key <= Qt::Key_9; ++key)
            table[*KeyTable::macFromQtKey(key)] = QString(QChar(key));
        for (int n = 1; n <= 12; ++n)
            table[*KeyTable::macFromQtKey(Qt::Key_F1 + n - 1)] = QStringLiteral("F%1").arg(n);
        return table;
    }();
    return names;
}

std::optional<QString> keyName(qint64 keyCode)
{
    const auto& names = keyNames();
    auto it = names.find(keyCode);
    if (it == names.end()) return std::nullopt;
    return it->second;
}

QString modifierText(qint64 modifiers)
{
    QString text;
    if (modifiers & KeyTable::carbonControl) text += QStringLiteral("Ctrl+");
    if (modifiers & KeyTable::carbonOption) text += QStringLiteral("Alt+");
    if (modifiers & KeyTable::carbonShift) text += QStringLiteral("Shift+");
    if (modifiers & KeyTable::carbonCommand) text += QStringLiteral("Super+");
    return text;
}

QString format(qint64 keyCode, qint64 modifiers)
{
    const QString text = modifierText(modifiers);
    // Without modifiers the prefix is empty, so code 49 alone reads "Space".
    if (auto name = keyName(keyCode)) return text + *name;
    return text + QStringLiteral("Key ") + QString::number(keyCode);
}

std::optional<QString> conflictNote(qint64 keyCode, qint64 modifiers)
{
    // 49 is Space in the name table. The masks below must match exactly, so Ctrl+Shift+Space gets
    // no note.
    if (keyCode != 49) return std::nullopt;
    // Input methods (IBus, Fcitx) toggle on Ctrl+Space, GNOME switches input sources on Super+Space, and
    // the window managers open the window menu on Alt+Space.
    if (modifiers == KeyTable::carbonControl)
        return format(keyCode, modifiers) + QStringLiteral(" switches input methods, which receives it first.");
    if (modifiers == KeyTable::carbonCommand)
        return format(keyCode, modifiers) +
               QStringLiteral(" switches input sources on GNOME, which receives it first.");
    if (modifiers == KeyTable::carbonOption)
        return format(keyCode, modifiers) + QStringLiteral(" opens the window menu, which receives it first.");
    return std::nullopt;
}

}  // namespace HotkeyText

namespace KeyRecording {

Decision shortcut(std::optional<qint64> keyCode, KeyModifiers modifiers)
{
    // Tested before the modifiers, so Ctrl+Escape cancels too. An empty code never equals
    // escapeKey.
    if (keyCode == escapeKey) return {Outcome::cancel};
    const qint64 mask = KeyTable::carbon(modifiers);
    const qint64 main = KeyTable::carbonCommand | KeyTable::carbonOption | KeyTable::carbonControl;
    // Shift is left out of `main`: Shift+K beeps, while Ctrl+Shift+K is stored with both bits in
    // the mask.
    if ((mask & main) == 0 || !keyCode) return {Outcome::beep};
    return {Outcome::store, *keyCode, mask};
}

Decision compareKey(std::optional<qint64> keyCode, KeyModifiers modifiers)
{
    if (keyCode == escapeKey) return {Outcome::cancel};
    if (!modifiers.none() || !keyCode) return {Outcome::beep};
    const auto& reserved = Preferences::compareKeysReserved;
    if (std::find(reserved.begin(), reserved.end(), *keyCode) != reserved.end()) return {Outcome::beep};
    // Refusing nameless keys means a stored compare key never shows as a bare number.
    if (!HotkeyText::keyName(*keyCode)) return {Outcome::beep};
    return {Outcome::store, *keyCode, 0};
}

}  // namespace KeyRecording

}  // namespace vireko
