// The arrival glow's look (its blur radius and core) moving to another strength's look along an animation,
// read at any moment, so a preview's glow swells or shrinks with the curve it was asked to follow.
#pragma once

#include "core/motion/Animation.h"
#include "core/motion/Motion.h"

namespace vireko {

class GlowLookMotion {
public:
    explicit GlowLookMotion(const Motion::GlowLook& look = {});

    // Moves both numbers from the look shown at `now` to `to`; no animation jumps.
    void animate(const Motion::GlowLook& to, const Animation& animation, double now);
    void set(const Motion::GlowLook& look);

    Motion::GlowLook at(double now) const;
    Motion::GlowLook target() const { return {radius_.target(), core_.target()}; }
    bool moving(double now) const { return radius_.isAnimating(now) || core_.isAnimating(now); }

private:
    AnimatedValue radius_;
    AnimatedValue core_;
};

}  // namespace vireko
