// The connected screens as the display settings list them, each with an id that survives replugging.
#pragma once

#include "core/settings/AppSettings.h"

#include <vector>

class QScreen;

namespace vireko::ScreenDisplays {

// A UUID made from the monitor's EDID identity (maker, model, serial) and its connector name, so the same
// monitor on the same port keeps its id across restarts.
QString id(const QScreen* screen);
DisplayInfo info(const QScreen* screen);
std::vector<DisplayInfo> current();

}  // namespace vireko::ScreenDisplays
