// The key table: one row per key with its evdev code and its macOS virtual key code.
#include "core/model/KeyTable.h"

#include <array>

namespace vireko {

namespace {

struct KeyRow {
    quint32 evdev;
    quint32 mac;
};

// Keys by their place on the keyboard; the macOS codes are those of the ANSI layout.
constexpr KeyRow rows[] = {
    // letters
    {30, 0},
    {48, 11},
    {46, 8},
    {32, 2},
    {18, 14},
    {33, 3},
    {34, 5},
    {35, 4},
    {23, 34},
    {36, 38},
    {37, 40},
    {38, 37},
    {50, 46},
    {49, 45},
    {24, 31},
    {25, 35},
    {16, 12},
    {19, 15},
    {31, 1},
    {20, 17},
    {22, 32},
    {47, 9},
    {17, 13},
    {45, 7},
    {21, 16},
    {44, 6},
    // digits 1 … 9, 0
    {2, 18},
    {3, 19},
    {4, 20},
    {5, 21},
    {6, 23},
    {7, 22},
    {8, 26},
    {9, 28},
    {10, 25},
    {11, 29},
    // punctuation: - = [ ] \ ; ' ` , . / and the key left of Z on ISO keyboards
    {12, 27},
    {13, 24},
    {26, 33},
    {27, 30},
    {43, 42},
    {39, 41},
    {40, 39},
    {41, 50},
    {51, 43},
    {52, 47},
    {53, 44},
    {86, 10},
    // Return, Tab, Space, Backspace (Delete), Escape, Forward Delete
    {28, 36},
    {15, 48},
    {57, 49},
    {14, 51},
    {1, 53},
    {111, 117},
    // Insert stands where Help is, then Home, End, Page Up, Page Down
    {110, 114},
    {102, 115},
    {107, 119},
    {104, 116},
    {109, 121},
    // arrows: left, right, down, up
    {105, 123},
    {106, 124},
    {108, 125},
    {103, 126},
    // F1 … F12
    {59, 122},
    {60, 120},
    {61, 99},
    {62, 118},
    {63, 96},
    {64, 97},
    {65, 98},
    {66, 100},
    {67, 101},
    {68, 109},
    {87, 103},
    {88, 111},
    // F13 … F20
    {183, 105},
    {184, 107},
    {185, 113},
    {186, 106},
    {187, 64},
    {188, 79},
    {189, 80},
    {190, 90},
    // modifiers: left and right Control, Shift, Alt (Option), Super (Command), Caps Lock
    {29, 59},
    {97, 62},
    {42, 56},
    {54, 60},
    {56, 58},
    {100, 61},
    {125, 55},
    {126, 54},
    {58, 57},
    // keypad 0 … 9, . * + / - = Enter, Num Lock (Clear)
    {82, 82},
    {79, 83},
    {80, 84},
    {81, 85},
    {75, 86},
    {76, 87},
    {77, 88},
    {71, 89},
    {72, 91},
    {73, 92},
    {83, 65},
    {55, 67},
    {78, 69},
    {98, 75},
    {74, 78},
    {117, 81},
    {96, 76},
    {69, 71},
    // volume: up, down, mute
    {115, 72},
    {114, 73},
    {113, 74},
};

constexpr quint32 xOffset = 8;

struct QtRow {
    int key;
    quint32 mac;
};

constexpr QtRow qtRows[] = {
    {Qt::Key_Return, 36},       {Qt::Key_Enter, 76},      {Qt::Key_Tab, 48},         {Qt::Key_Backtab, 48},
    {Qt::Key_Space, 49},        {Qt::Key_Backspace, 51},  {Qt::Key_Escape, 53},      {Qt::Key_Delete, 117},
    {Qt::Key_Insert, 114},      {Qt::Key_Help, 114},      {Qt::Key_Home, 115},       {Qt::Key_End, 119},
    {Qt::Key_PageUp, 116},      {Qt::Key_PageDown, 121},  {Qt::Key_Left, 123},       {Qt::Key_Right, 124},
    {Qt::Key_Down, 125},        {Qt::Key_Up, 126},        {Qt::Key_Minus, 27},       {Qt::Key_Underscore, 27},
    {Qt::Key_Equal, 24},        {Qt::Key_Plus, 24},       {Qt::Key_BracketLeft, 33}, {Qt::Key_BraceLeft, 33},
    {Qt::Key_BracketRight, 30}, {Qt::Key_BraceRight, 30}, {Qt::Key_Backslash, 42},   {Qt::Key_Bar, 42},
    {Qt::Key_Semicolon, 41},    {Qt::Key_Colon, 41},      {Qt::Key_Apostrophe, 39},  {Qt::Key_QuoteDbl, 39},
    {Qt::Key_QuoteLeft, 50},    {Qt::Key_AsciiTilde, 50}, {Qt::Key_Comma, 43},       {Qt::Key_Less, 43},
    {Qt::Key_Period, 47},       {Qt::Key_Greater, 47},    {Qt::Key_Slash, 44},       {Qt::Key_Question, 44},
    {Qt::Key_CapsLock, 57},     {Qt::Key_Control, 59},    {Qt::Key_Shift, 56},       {Qt::Key_Alt, 58},
};

// Qt::Key_A … Key_Z and Key_0 … Key_9 in order, as macOS codes.
constexpr std::array<quint32, 26> macLetters{0,  11, 8,  2,  14, 3, 5,  4,  34, 38, 40, 37, 46,
                                             45, 31, 35, 12, 15, 1, 17, 32, 9,  13, 7,  16, 6};
constexpr std::array<quint32, 10> macDigits{29, 18, 19, 20, 21, 23, 22, 26, 28, 25};
constexpr std::array<quint32, 20> macFunctionKeys{122, 120, 99,  118, 96,  97,  98, 100, 101, 109,
                                                  103, 111, 105, 107, 113, 106, 64, 79,  80,  90};

}  // namespace

std::optional<quint32> KeyTable::macFromEvdev(quint32 evdev)
{
    for (const auto& row : rows)
        if (row.evdev == evdev) return row.mac;
    return std::nullopt;
}

std::optional<quint32> KeyTable::macFromX(quint32 xKeyCode)
{
    if (xKeyCode < xOffset) return std::nullopt;
    return macFromEvdev(xKeyCode - xOffset);
}

std::optional<quint32> KeyTable::xFromMac(quint32 macKeyCode)
{
    for (const auto& row : rows)
        if (row.mac == macKeyCode) return row.evdev + xOffset;
    return std::nullopt;
}

std::optional<quint32> KeyTable::macFromQtKey(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return macLetters[std::size_t(key - Qt::Key_A)];
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return macDigits[std::size_t(key - Qt::Key_0)];
    if (key >= Qt::Key_F1 && key <= Qt::Key_F20) return macFunctionKeys[std::size_t(key - Qt::Key_F1)];
    for (const auto& row : qtRows)
        if (row.key == key) return row.mac;
    if (key == Qt::Key_Meta || key == Qt::Key_Super_L) return 55;
    if (key == Qt::Key_Super_R) return 54;
    return std::nullopt;
}

std::optional<quint32> KeyTable::macFromEvent(quint32 nativeScanCode, int qtKey)
{
    if (nativeScanCode != 0) return macFromX(nativeScanCode);
    return macFromQtKey(qtKey);
}

KeyModifiers KeyTable::fromCarbon(quint32 mask)
{
    return {(mask & carbonControl) != 0, (mask & carbonOption) != 0, (mask & carbonShift) != 0,
            (mask & carbonCommand) != 0};
}

quint32 KeyTable::carbon(KeyModifiers m)
{
    return (m.control ? carbonControl : 0) | (m.option ? carbonOption : 0) | (m.shift ? carbonShift : 0) |
           (m.command ? carbonCommand : 0);
}

KeyModifiers KeyTable::fromX(quint16 state, XModifierBits bits)
{
    return {(state & xControl) != 0, bits.alt != 0 && (state & bits.alt) != 0, (state & xShift) != 0,
            bits.super != 0 && (state & bits.super) != 0};
}

quint16 KeyTable::x(KeyModifiers m, XModifierBits bits)
{
    return quint16((m.control ? xControl : 0) | (m.option ? bits.alt : 0) | (m.shift ? xShift : 0) |
                   (m.command ? bits.super : 0));
}

KeyModifiers KeyTable::fromQt(Qt::KeyboardModifiers m)
{
    // On X11 Qt reports Super as the Meta modifier.
    return {m.testFlag(Qt::ControlModifier), m.testFlag(Qt::AltModifier), m.testFlag(Qt::ShiftModifier),
            m.testFlag(Qt::MetaModifier)};
}

Qt::KeyboardModifiers KeyTable::qt(KeyModifiers m)
{
    Qt::KeyboardModifiers out;
    out.setFlag(Qt::ControlModifier, m.control);
    out.setFlag(Qt::AltModifier, m.option);
    out.setFlag(Qt::ShiftModifier, m.shift);
    out.setFlag(Qt::MetaModifier, m.command);
    return out;
}

}  // namespace vireko
