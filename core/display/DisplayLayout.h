// Every rectangle of the shelf on one display, in screen coordinates (y up from the bottom of the primary
// screen): where it rests, what opens it, the open and the closing drawer, and the frame of its panel.
#pragma once

#include "core/display/DisplayStyle.h"
#include "core/display/Geometry.h"
#include "core/display/NotchGeometry.h"
#include "core/display/ShelfLayoutKind.h"

#include <optional>

namespace vireko {

class DisplayLayout {
public:
    static constexpr double topBand = 32;
    static constexpr double margin = 24;
    static constexpr Size virtualNotchSize{200, 32};
    static constexpr Size peekSize{132, 99};
    static constexpr double peekGap = 10;
    // Length × thickness of a pill's rest line, turned upright on the side edges.
    static constexpr Size pillLineSize{48, 4};
    static constexpr double peekLineClearance = 10;

    // The visible frame is kept inside the screen frame (the screen frame itself when there is none or they
    // do not meet); the notch is kept only for the notch style.
    DisplayLayout(const DisplayStyle& style, const Rect& screenFrame,
                  const std::optional<Rect>& visibleFrame = std::nullopt,
                  const std::optional<Rect>& notch = std::nullopt);
    static DisplayLayout make(const DisplayStyleChoice& choice, const NotchGeometry& geometry,
                              const std::optional<Rect>& visibleFrame);

    const DisplayStyle& style() const { return style_; }
    const Rect& screenFrame() const { return screenFrame_; }
    const Rect& visibleFrame() const { return visibleFrame_; }
    const std::optional<Rect>& notch() const { return notch_; }

    // The shelf at rest: the notch, the virtual notch, or the pill card.
    Rect collapsedRect() const;
    // The rest rectangle widened to the right by the room for the arrival count (notch styles only).
    Rect restRect(double trailing) const;
    Rect peekCardRect() const;
    // How far the peek card may move toward its edge and stay inside the panel; unbounded when the panel
    // reaches the screen edge behind the pill.
    double peekTuckRoom() const;
    std::optional<Rect> pillLineRect() const;
    // Where resting the pointer opens the shelf.
    Rect hotZone(double trailing) const;
    // The open drawer for a content size plus a message band of the given height, inside the drawer.
    Rect drawerRect(const Size& size, double message) const;
    bool messageOnTop() const;
    Rect messageBand(const Rect& drawer, double message) const;
    // Where the pointer may roam while the drawer is open.
    Rect hoverRect(const Rect& openDrawer) const;
    // The drawer part-way through closing: a critically damped settle from the open to the rest rectangle.
    Rect closingDrawerRect(const Rect& open, double trailing, double elapsed, double duration) const;
    // Pointing into a closing notch drawer opens it again; a closing pill drawer does not.
    bool closingDrawerReopens() const;
    // One frame large enough for every drawer the style can show, message room included.
    Rect panelFrame() const;
    Rect panelFrame(const Size& size) const;
    Size drawerSize(ShelfLayoutKind kind) const;

    bool operator==(const DisplayLayout&) const = default;

private:
    DisplayStyle style_;
    Rect screenFrame_;
    Rect visibleFrame_;
    std::optional<Rect> notch_;
};

namespace MenuPlacement {

// The height of a pop-up menu's top-left corner above the control's bottom edge: below the control when it
// fits above `floor`, else above the control; the top never rises past `ceiling`.
double originY(const Rect& control, double menuHeight, double floor, double ceiling, double gap);

}  // namespace MenuPlacement

}  // namespace vireko
