// An animation as a value: none, a timing curve over a duration (optionally delayed), or a spring; and a
// value animated by one, read at any time.
#pragma once

#include "core/motion/Spring.h"
#include "core/motion/TimingCurve.h"

#include <optional>

namespace vireko {

struct Animation {
    enum class Kind { none, curve, spring };

    Kind kind = Kind::none;
    TimingCurve curve = TimingCurve::linear();
    // Seconds, for a curve.
    double duration = 0;
    // Seconds before a curve starts.
    double delay = 0;
    SpringParameters spring;
    double blendDuration = 0;

    static Animation none() { return {}; }
    static Animation timing(const TimingCurve& curve, double duration)
    {
        return {Kind::curve, curve, duration, 0, {}, 0};
    }
    static Animation easeIn(double duration) { return timing(TimingCurve::easeIn(), duration); }
    static Animation easeOut(double duration) { return timing(TimingCurve::easeOut(), duration); }
    static Animation easeInOut(double duration) { return timing(TimingCurve::easeInOut(), duration); }
    static Animation makeSpring(double response, double dampingFraction, double blendDuration = 0)
    {
        return {Kind::spring, TimingCurve::linear(), 0, 0, {response, dampingFraction}, blendDuration};
    }
    Animation delayed(double seconds) const
    {
        Animation a = *this;
        a.delay = seconds;
        return a;
    }

    bool operator==(const Animation&) const = default;
};

// A number that moves to its targets with the animation each change brings. A spring that is retargeted in
// mid-flight keeps its position and velocity; a curve starts from where the value is drawn.
class AnimatedValue {
public:
    explicit AnimatedValue(double value = 0) : from_(value), to_(value) {}

    // Moves to `target` from the value shown at `now`; no animation (or an unusable duration) jumps.
    void animate(double target, const Animation& animation, double now);
    // Jumps to the value and stops any motion.
    void set(double value);

    double value(double now) const;
    double velocity(double now) const;
    // True while the value still moves at `now`; a controller keeps its frame timer only while this holds.
    bool isAnimating(double now) const;
    double target() const { return to_; }

private:
    double from_;
    double to_;
    Animation animation_;
    double start_ = 0;
    std::optional<Spring> spring_;
};

}  // namespace vireko
