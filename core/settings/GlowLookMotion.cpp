// Two animated numbers for the glow's look.
#include "core/settings/GlowLookMotion.h"

namespace vireko {

// Runs radius and core as two separate animated values, always given the same animation and `now`,
// so both numbers read by at() belong to the same moment of the move.
GlowLookMotion::GlowLookMotion(const Motion::GlowLook& look) : radius_(look.radius), core_(look.core)
{
}

void GlowLookMotion::animate(const Motion::GlowLook& to, const Animation& animation, double now)
{
    radius_.animate(to.radius, animation, now);
    core_.animate(to.core, animation, now);
}

void GlowLookMotion::set(const Motion::GlowLook& look)
{
    radius_.set(look.radius);
    core_.set(look.core);
}

Motion::GlowLook GlowLookMotion::at(double now) const
{
    return {radius_.value(now), core_.value(now)};
}

}  // namespace vireko
