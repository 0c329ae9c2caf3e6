// A change of arrangement in a settings preview morphs the picture: the viewport and the drawer's size move
// from where they stood to the new arrangement's along an animation, while the old content fades out and
// the new fades in.
#pragma once

#include "core/display/Geometry.h"
#include "core/display/ShelfLayoutKind.h"
#include "core/motion/Animation.h"
#include "core/settings/PreviewDisplay.h"

#include <optional>

namespace vireko {

// Where a morph starts from.
struct MorphStart {
    ShelfLayoutKind kind = ShelfLayoutKind::rail;
    MiniSpace space;
    Size drawer;
};

class PreviewMorph {
public:
    // Starts moving away from `from` at `now`; without an animation there is nothing to morph.
    void start(const MorphStart& from, const Animation& animation, double now);
    void stop();

    // 0 when it starts, 1 when it is done (or nothing morphs), along the animation's curve.
    double progress(double now) const;
    bool active(double now) const;
    // The arrangement being left, while the morph runs.
    std::optional<ShelfLayoutKind> leaving(double now) const;

    // The picture between the start and the new arrangement's `to` at `now`.
    MiniSpace space(const MiniSpace& to, double now) const;
    Size drawer(const Size& to, double now) const;

private:
    std::optional<MorphStart> from_;
    AnimatedValue progress_{1};
};

}  // namespace vireko
