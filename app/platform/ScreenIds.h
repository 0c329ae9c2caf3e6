// What names a screen: its display number (the RandR output id, as the window server knows the output) and
// a key that stays the same across restarts and re-plugging (from the monitor's EDID and its connector).
#pragma once

#include "app/platform/XcbConnection.h"

#include <QString>
#include <cstdint>
#include <optional>

class QScreen;

namespace vireko::ScreenIds {

// The RandR output of the screen's name on `x`; without X or RandR, a number derived from the name.
std::uint32_t displayNumber(const QScreen& screen, XcbConnection* x);
// The screen whose display number is `display`; null when none is (the screen went away).
QScreen* screenOf(std::uint32_t display, XcbConnection* x);
// The same for the windows that open beside a display's drawer (the preview, the compare viewer), on the
// application's connection; null without a display or when it is gone (the caller then takes the primary).
const QScreen* screenOfDisplay(std::optional<std::uint32_t> display);
// Connector, maker, model and serial number: one key per monitor on its port.
QString displayKey(const QScreen& screen);

}  // namespace vireko::ScreenIds
