// Which shelf panel may take the keyboard: only an open one the user is working with.
#pragma once

#include "core/display/HoverMachine.h"

namespace vireko::ShelfKeyRule {

// True only while open, and then when the pointer is inside, a preview or the compare viewer is showing, or
// the hot key opened it.
bool panelMayBeKey(const HoverMachine::Phase& phase, bool pointerInside, bool previewShowing);

}  // namespace vireko::ShelfKeyRule
