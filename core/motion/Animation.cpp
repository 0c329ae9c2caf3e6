#include "core/motion/Animation.h"

#include <cmath>

namespace vireko {

void AnimatedValue::animate(double target, const Animation& animation, double now)
{
    const double shown = value(now);
    const double speed = velocity(now);
    from_ = shown;
    to_ = target;
    start_ = now;
    animation_ = animation;
    spring_.reset();
    switch (animation.kind) {
        case Animation::Kind::spring:
            spring_.emplace(animation.spring, shown, target, speed, now);
            return;
        case Animation::Kind::curve:
            if (animation.duration > 0 && std::isfinite(animation.duration) && std::isfinite(animation.delay))
                return;
            break;
        case Animation::Kind::none:
            break;
    }
    set(target);
}

void AnimatedValue::set(double value)
{
    from_ = to_ = value;
    animation_ = Animation::none();
    spring_.reset();
}

double AnimatedValue::value(double now) const
{
    if (!isAnimating(now)) return to_;
    if (spring_) return spring_->position(now);
    const double share = (now - start_ - animation_.delay) / animation_.duration;
    return from_ + (to_ - from_) * animation_.curve.value(share);
}

double AnimatedValue::velocity(double now) const
{
    if (!isAnimating(now)) return 0;
    if (spring_) return spring_->velocity(now);
    const double elapsed = now - start_ - animation_.delay;
    if (elapsed < 0) return 0;
    return (to_ - from_) * animation_.curve.slope(elapsed / animation_.duration) / animation_.duration;
}

bool AnimatedValue::isAnimating(double now) const
{
    if (spring_) return !spring_->isSettled(now);
    if (animation_.kind != Animation::Kind::curve) return false;
    return now < start_ + animation_.delay + animation_.duration;
}

}  // namespace vireko
