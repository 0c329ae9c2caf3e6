// What is known about one display's notch, in screen coordinates (y up from the bottom of the primary
// screen).
#pragma once

#include "core/display/Geometry.h"

#include <optional>

namespace vireko {

struct NotchGeometry {
    Rect screenFrame;
    // The notch area, when the display has one.
    std::optional<Rect> notchRect;

    bool hasNotch() const { return notchRect.has_value(); }

    // The notch is the strip between the menu-bar areas left and right of the camera housing, as tall as the
    // safe area's top inset. Missing or inconsistent information gives a display without a notch.
    static NotchGeometry compute(const Rect& screenFrame, double topInset, const std::optional<Rect>& auxLeft,
                                 const std::optional<Rect>& auxRight);
    // The geometry to use: the live one, unless it lost a notch that a display of the same size had before,
    // which is then kept at the same place relative to the (possibly moved) frame.
    static NotchGeometry resolve(const NotchGeometry& live, const std::optional<NotchGeometry>& cached);

    bool operator==(const NotchGeometry&) const = default;
};

}  // namespace vireko
