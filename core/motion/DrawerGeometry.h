// The geometry of one frame of the drawer in its panel's view coordinates (y down): where it rests, where it
// is at an open progress, its outlines, how far its content shows and how opaque its surface and resting
// signals are. The notch interpolates linearly; pills and the virtual notch grow out of a line; under reduce
// motion the drawer stands open as soon as it leaves rest and only fades.
#pragma once

#include "core/display/DisplayLayout.h"
#include "core/display/Geometry.h"
#include "core/display/NotchShape.h"

#include <functional>
#include <optional>
#include <variant>

namespace vireko {

using DrawerShape = std::variant<NotchShape, RoundedRectShape>;

struct DrawerGeometry {
    using Convert = std::function<Rect(const Rect&)>;

    struct Options {
        // Room after the notch for the count: the count badge's width (plus the pop's hold) or 0.
        double trailing = 0;
        // The arrival signal is the glow, so the count's room does not count as open.
        bool halo = false;
        // Screen rectangle to the panel's view coordinates; see panelLocal. Empty: unchanged.
        Convert local;
        // Size of the open drawer without the message band.
        Size base;
        double message = 0;
        // Size factor of the outline radii and the rest line (a miniature's factor in previews).
        double scale = 1;
        // Where a pill's line sits inside its rest rectangle. Empty: the pill line pinned to the screen edge.
        Convert pillLine;
        // Empty: the desktop's reduce-motion setting, asked now.
        std::optional<bool> reduceMotion;
    };

    DrawerGeometry(const DisplayLayout& layout, double progress, const Options& options);

    // (x − panel.minX, panel.maxY − maxY): screen coordinates (y up) into a panel's view (y down).
    static Convert panelLocal(const Rect& panel);

    Rect resting;
    // How far the count's room is open, 0 … 1.
    double counted = 0;
    Rect rest;
    Rect frame;
    double reveal = 0;
    bool atRest = true;
    DrawerShape restShape;
    DrawerShape shape;
    // Opacity of the drawer's surface.
    double surface = 1;
    // Weight of the resting signals (rest line, glow, count): 1 at rest, 0 from the morph start.
    double signal = 1;
};

}  // namespace vireko
