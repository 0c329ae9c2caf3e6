#include "core/display/StripScroll.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vireko {

namespace {

// The interval assumed for the first momentum input, and the shortest one believed between two.
constexpr double firstMomentumInterval = 1.0 / 60;
constexpr double shortestMomentumInterval = 1.0 / 240;

double clamp(double x, const StripScroll::Limits& limits)
{
    // Not-a-number falls to the lower end.
    return std::min(limits.maxOffset, x > 0 ? x : 0.0);
}

double rubber(double x, const StripScroll::Limits& limits)
{
    return RubberBand::offset(x, limits.maxOffset, limits.dimension, limits.coefficient);
}

}  // namespace

double ScrollSettle::position(double t) const
{
    // A spring without time is at rest; this keeps a zero period from dividing by zero.
    if (!(duration > 0)) return to;
    const double e = std::max(0.0, t - start);
    const double omega = 2 * std::numbers::pi / duration;
    const double delta = from - to;
    return to + (delta + (omega * delta + velocity) * e) * std::exp(-omega * e);
}

double ScrollSettle::unitVelocity() const
{
    return to == from ? 0 : velocity / (to - from);
}

namespace RubberBand {

double band(double overshoot, double dimension, double coefficient)
{
    if (!(overshoot > 0) || !(dimension > 0)) return 0;
    return (1 - 1 / (overshoot * coefficient / dimension + 1)) * dimension;
}

double offset(double v, double upTo, double dimension, double coefficient)
{
    if (v < 0) return -band(-v, dimension, coefficient);
    if (v > upTo) return upTo + band(v - upTo, dimension, coefficient);
    return v;
}

}  // namespace RubberBand

double StripScroll::shown(double t) const
{
    if (settle_ && t - settle_->start < 1.5 * settle_->duration) return settle_->position(t);
    return offset_;
}

StripScroll::Move StripScroll::settleFrom(double from, double to, double velocity, double now,
                                          const Limits& limits)
{
    const ScrollSettle spring{from, to, velocity, now, limits.settleDuration};
    settle_ = spring;
    offset_ = to;
    return Move::settle(spring);
}

StripScroll::Move StripScroll::handle(const Input& input, double now, const Limits& limits)
{
    switch (input.kind) {
        case Input::Kind::line:
        case Input::Kind::reveal: {
            raw_.reset();
            // From where the strip is drawn, not from a running settle's target.
            offset_ = clamp(shown(now) + input.delta, limits);
            settle_.reset();
            return input.kind == Input::Kind::line ? Move::jump(offset_) : Move::glide(offset_);
        }
        case Input::Kind::touch: {
            momentumSpent_ = false;
            if (!raw_ && settle_) {
                offset_ = shown(now);
                settle_.reset();
            }
            const double base = raw_ ? *raw_ : offset_;
            raw_ = base + input.delta;
            offset_ = rubber(*raw_, limits);
            return Move::jump(offset_);
        }
        case Input::Kind::momentum: {
            const double dt = lastMomentum_ ? std::max(shortestMomentumInterval, input.at - *lastMomentum_)
                                            : firstMomentumInterval;
            lastMomentum_ = input.at;
            if (momentumSpent_ || settle_) return Move::none();
            const double p = offset_;
            const double x = p + input.delta;
            const double target = clamp(x, limits);
            if (target == x) {
                offset_ = x;
                return Move::jump(x);
            }
            // The momentum crosses an end: one settle carries its speed into the end, the rest is ignored.
            raw_.reset();
            momentumSpent_ = true;
            if (target == p) {
                settle_.reset();
                return Move::none();
            }
            return settleFrom(p, target, input.delta / dt, now, limits);
        }
        case Input::Kind::lifted: {
            raw_.reset();
            const double target = clamp(offset_, limits);
            if (target == offset_) return Move::none();
            // Pulled past an end: settle back, and ignore the momentum that follows the lift.
            momentumSpent_ = true;
            return settleFrom(offset_, target, 0, now, limits);
        }
        case Input::Kind::momentumEnded:
            momentumSpent_ = false;
            lastMomentum_.reset();
            return Move::none();
        case Input::Kind::press: {
            const bool hadSettle = settle_.has_value();
            if (hadSettle) {
                // Stop where the strip is drawn.
                offset_ = shown(now);
                settle_.reset();
            }
            const double target = clamp(offset_, limits);
            if (target == offset_) return hadSettle ? Move::jump(offset_) : Move::none();
            raw_.reset();
            return settleFrom(offset_, target, 0, now, limits);
        }
    }
    return Move::none();
}

StripScroll::Move StripScroll::release(double target, double velocity, double now, const Limits& limits)
{
    raw_.reset();
    const double t = clamp(target, limits);
    if (t == offset_) {
        settle_.reset();
        return Move::none();
    }
    return settleFrom(offset_, t, velocity, now, limits);
}

StripScroll::Move StripScroll::drag(double x, const Limits& limits)
{
    raw_.reset();
    settle_.reset();
    offset_ = rubber(x, limits);
    return Move::jump(offset_);
}

StripScroll::Move StripScroll::refit(const Limits& limits)
{
    const double t = clamp(offset_, limits);
    // Inside the new range a running settle stays.
    if (t == offset_) return Move::none();
    settle_.reset();
    raw_.reset();
    offset_ = t;
    return Move::jump(t);
}

}  // namespace vireko
