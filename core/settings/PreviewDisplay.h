// The display a settings preview pictures (its shelf layout, notch, menu bar and Dock), the mapping of its
// rectangles into a picture, and the identity of a preview's looping scene.
#pragma once

#include "core/display/DisplayLayout.h"
#include "core/display/Geometry.h"
#include "core/display/NotchGeometry.h"
#include "core/model/DisplayStyleChoice.h"

#include <QString>
#include <optional>

namespace vireko {

enum class DockSide { bottom, left, right };

// A part of a display shown in a picture: display rectangles (y up) become picture rectangles (y down).
struct MiniSpace {
    Rect viewport;
    // Picture points per display point.
    double scale = 1;

    Rect map(const Rect& r) const;
    // The picture's own size.
    Size size() const { return {viewport.width() * scale, viewport.height() * scale}; }
    bool operator==(const MiniSpace&) const = default;
};

struct PreviewDisplay {
    DisplayLayout layout;
    std::optional<Rect> notch;
    std::optional<Rect> menuBar;
    // Centred on its edge, 60 % of it long, as thick as the room the desktop keeps for it.
    std::optional<Rect> dock;

    // The desktop's own text for the Dock's side: "left" and "right" exactly; anything else is the bottom.
    static DockSide dockSide(const std::optional<QString>& orientation);
    // Without such a setting: the side the visible frame is inset most from, the bottom on a tie.
    static DockSide dockSide(const Rect& frame, const Rect& visibleFrame);
    // The dock's side as the desktop's own setting gives it when it could be read, else the inset rule.
    static DockSide dockSide(const Rect& frame, const Rect& visibleFrame,
                             const std::optional<DockSide>& setting);
    // GNOME's dash-to-dock position as gsettings or dconf print it ('LEFT', 'RIGHT' or 'BOTTOM'). None for a
    // dock at the top (the desktop's bar is drawn there), an unknown value, or nothing printed.
    static std::optional<DockSide> gnomeDockSide(const QString& printed);

    static PreviewDisplay describe(const Rect& frame, const Rect& visibleFrame, const NotchGeometry& geometry,
                                   const DisplayStyleChoice& choice, DockSide side);
    // A 1512 × 982 display with its notch, used when there is no screen at all.
    static PreviewDisplay standard();
};

// A preview's scene restarts whenever its key changes.
struct PlayKey {
    bool playing = false;
    bool reduceMotion = false;
    QString detail;
    bool operator==(const PlayKey&) const = default;
    // Loops only while playing and not asked to reduce motion; otherwise the scene stays still.
    bool loops() const { return playing && !reduceMotion; }
};

// The style's text in play keys: "notch", "hoverNotch" or "pill-left" and so on.
QString styleText(const DisplayStyle& style);

}  // namespace vireko
