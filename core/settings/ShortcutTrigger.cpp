// Keysym names for the keys the shortcut recorder can store.
#include "core/settings/ShortcutTrigger.h"

#include "core/model/KeyTable.h"
#include "core/settings/HotkeyText.h"

#include <map>

namespace vireko::ShortcutTrigger {

namespace {

// The named keys that are neither letters, digits nor function keys, by their keysym names.
const std::map<qint64, QString>& specialKeysyms()
{
    static const std::map<qint64, QString> table{
        {49, QStringLiteral("space")},       {36, QStringLiteral("Return")},      {48, QStringLiteral("Tab")},
        {51, QStringLiteral("BackSpace")},   {117, QStringLiteral("Delete")},     {123, QStringLiteral("Left")},
        {124, QStringLiteral("Right")},      {126, QStringLiteral("Up")},         {125, QStringLiteral("Down")},
        {50, QStringLiteral("grave")},       {27, QStringLiteral("minus")},       {24, QStringLiteral("equal")},
        {33, QStringLiteral("bracketleft")}, {30, QStringLiteral("bracketright")}, {41, QStringLiteral("semicolon")},
        {39, QStringLiteral("apostrophe")},  {43, QStringLiteral("comma")},       {47, QStringLiteral("period")},
        {44, QStringLiteral("slash")},       {42, QStringLiteral("backslash")},
    };
    return table;
}

std::optional<QString> keysym(qint64 keyCode)
{
    if (const auto found = specialKeysyms().find(keyCode); found != specialKeysyms().end()) return found->second;
    const auto name = HotkeyText::keyName(keyCode);
    if (!name) return std::nullopt;
    // Letters are named by their lower-case keysym; digits and F1–F12 by the name itself.
    if (name->size() == 1 && name->at(0).isLetter()) return name->toLower();
    return name;
}

}  // namespace

std::optional<QString> fromStored(qint64 keyCode, qint64 modifiers)
{
    const auto key = keysym(keyCode);
    if (!key) return std::nullopt;
    QString text;
    if (modifiers & KeyTable::carbonControl) text += QStringLiteral("CTRL+");
    if (modifiers & KeyTable::carbonOption) text += QStringLiteral("ALT+");
    if (modifiers & KeyTable::carbonShift) text += QStringLiteral("SHIFT+");
    if (modifiers & KeyTable::carbonCommand) text += QStringLiteral("LOGO+");
    return text + *key;
}

}  // namespace vireko::ShortcutTrigger
