// One frame of the miniature shelf in a settings preview, in picture coordinates: the real drawer's geometry
// at the picture's scale and the places, scales and opacities of the parts drawn over it.
#pragma once

#include "core/display/ShelfLayoutKind.h"
#include "core/motion/DrawerGeometry.h"
#include "core/settings/PreviewDisplay.h"

#include <QString>
#include <optional>

namespace vireko {

struct MiniShelfInput {
    double progress = 0;
    // Room the count badge takes beside the closed drawer, display points.
    double trailing = 0;
    ShelfLayoutKind kind = ShelfLayoutKind::rail;
    double glow = 0;
    double restLevel = 1;
    // The arrival signal is the glow; otherwise it is the count.
    bool halo = false;
    int count = 0;
    bool peeking = false;
    bool reduceMotion = false;
    // In place of the kind's own drawer size, while a change of arrangement morphs the drawer.
    std::optional<Size> drawer;
};

struct MiniShelfFrame {
    MiniShelfFrame(const PreviewDisplay& display, const MiniSpace& space, const MiniShelfInput& in);

    DrawerGeometry geometry;
    // The open drawer's size, display points, and the band its content keeps clear at the top.
    Size drawer;
    double band = 0;
    double bandTop = 0;

    // The pill's line, and the virtual notch's rest line.
    Size lineSize;
    Rect line;
    Rect restLine;
    double spread = 1;

    double notchHalo = 0;
    double restGroup = 0;
    double restHalo = 0;
    double restLineOpacity = 0;
    bool lit = false;

    Rect peekCard;
    double peekOpacity = 0;
    double pillGroup = 0;
    double pillHalo = 0;

    double body = 0;
    // The pill or virtual notch shown growing: accent for a new item, else white.
    double tint = 0;
    bool tintAccent = false;
    bool content = false;
    // The content, laid out at the drawer's size, is drawn at `contentOrigin` scaled by the picture's scale
    // times `contentScale`: it shrinks towards the drawer's edge as the drawer grows from it.
    double contentScale = 1;
    Point contentOrigin;
    // Where content of another size goes, such as the arrangement being left in a morph: against the same
    // edge of the drawer.
    Point contentOriginFor(const Size& size) const;

    // The drawer's frame (never inside out), the edge it grows from, and the picture's scale.
    Rect contentFrame;
    DisplayStylePosition edge = DisplayStylePosition::top;
    double scale = 1;

    Rect badge;
    double badgeOpacity = 0;
    QString badgeText;
};

}  // namespace vireko
