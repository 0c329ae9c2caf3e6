#include "core/display/ShelfKeyRule.h"

namespace vireko::ShelfKeyRule {

bool panelMayBeKey(const HoverMachine::Phase& phase, bool pointerInside, bool previewShowing)
{
    const auto* open = phase.open();
    if (!open) return false;
    return pointerInside || previewShowing || open->reason == HoverMachine::Reason::hotkey;
}

}  // namespace vireko::ShelfKeyRule
