// The decisions of a panel sync and of pointer pass-through, without windows: which displays show the
// shelf, which panels fade out or in, and whether a panel takes the mouse.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace vireko::PanelPlan {

using Display = std::uint32_t;

struct SyncInput {
    // The displays that got a layout in this sync.
    std::set<Display> displays{};
    bool activeDisplayOnly = false;
    std::optional<Display> active{};
    // The display that showed the shelf before this sync (none: every display showed it).
    std::optional<Display> previousShown{};
    // A drawer is open or the shelf is busy: it does not move.
    bool busy = false;
    // The display of the main screen, when the active one is not known.
    std::optional<Display> fallback{};
    bool reduceMotion = false;
    std::set<Display> fadingOut{};
};

struct Sync {
    // The display that shows the shelf while only one does; none while every display shows it.
    std::optional<Display> shown{};
    std::set<Display> visible{};
    // The display that comes into view and may fade in.
    std::optional<Display> incoming{};
    bool fade = false;
    // Panels that stop showing are ordered out at once, without fading.
    bool hideImmediately = true;
    // Displays whose panel is fading out or starts to (those still with a layout).
    std::set<Display> outgoing{};
    // The layouts the model publishes: the visible ones and those still fading out.
    std::set<Display> drawn{};

    bool operator==(const Sync&) const = default;
};

Sync sync(const SyncInput& in);

// One panel's pointer pass-through.
struct MouseInput {
    // Its peek cards are under the pointer, or held down by the left button.
    bool cardMouse = false;
    // It shows the open drawer (and has a layout).
    bool open = false;
    bool pointerInOpenDrawer = false;
    // No button is down, no drag-out runs and no shelf menu is open.
    bool pointerFree = true;
    // What the panel does now.
    bool takesMouse = false;
};

// A press, a drag-out or an open menu is never cut off: with the pointer outside and not free, the open panel
// keeps what it does.
bool takesMouse(const MouseInput& in);

}  // namespace vireko::PanelPlan
