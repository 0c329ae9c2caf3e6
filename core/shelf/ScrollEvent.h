// A scroll-wheel or touchpad event over a shelf panel, as plain values, and what the shelf's strips make of
// it.
#pragma once

#include "core/display/StripScroll.h"

namespace vireko {

struct ScrollEvent {
    // Bits of `phase` and `momentumPhase`.
    enum Phase : unsigned {
        began = 0x1,
        stationary = 0x2,
        changed = 0x4,
        ended = 0x8,
        cancelled = 0x10,
        mayBegin = 0x20,
    };

    // Positive y scrolls up (away from the user), positive x scrolls left, as the wheel reports it.
    double deltaX = 0;
    double deltaY = 0;
    // Pixel deltas of a touchpad; false for a wheel counting lines.
    bool precise = false;
    unsigned phase = 0;
    unsigned momentumPhase = 0;
    double timestamp = 0;  // seconds

    // The delta of the axis with the larger magnitude, keeping its sign (equal magnitudes take the vertical
    // one), in points, reversed so that positive moves the strip's content forward.
    double delta() const;
    // The input a strip gets.
    StripScroll::Input input() const;
    // A touch about to begin is no scroll yet and leaves hover alone.
    bool freezesHover() const { return !(phase & mayBegin); }
};

}  // namespace vireko
