// What names a screen: its display number (the RandR output id, as the window server knows the output) and
// a key that stays the same across restarts and re-plugging (from the monitor's EDID and its connector).
#pragma once

#include "app/platform/XcbConnection.h"

#include <QString>
#include <cstdint>

class QScreen;

namespace vireko::ScreenIds {

// The RandR output of the screen's name on `x`; without X or RandR, a number derived from the name.
std::uint32_t displayNumber(const QScreen& screen, XcbConnection* x);
// Connector, maker, model and serial number: one key per monitor on its port.
QString displayKey(const QScreen& screen);

}  // namespace vireko::ScreenIds
