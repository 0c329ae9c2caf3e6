// The scroll model of the shelf's drag-scroll strips: wheel lines, touch scrolling with a rubber band past
// both ends, momentum, drags and the critically damped settle back into range. A plain value: the strip view
// passes `now` (monotonic seconds) and the strip's limits, and carries out the move that comes back.
#pragma once

#include <optional>

namespace vireko {

// A critically damped spring from one offset to another with an initial velocity.
struct ScrollSettle {
    double from = 0;
    double to = 0;
    double velocity = 0;  // offset units per second, positive towards larger offsets
    double start = 0;
    double duration = 0;  // the period: the natural angular frequency is 2π / duration

    double position(double t) const;
    // The velocity as a fraction of the distance per second, for a spring animation of the same period.
    double unitVelocity() const;
    bool isOver(double t) const { return t - start >= 1.5 * duration; }

    bool operator==(const ScrollSettle&) const = default;
};

namespace RubberBand {

// How far a pull of `overshoot` past an end shows: like overshoot × coefficient for small pulls, never
// reaching `dimension`.
double band(double overshoot, double dimension, double coefficient);
// The value drawn for v with resistance below 0 and above `upTo`.
double offset(double v, double upTo, double dimension, double coefficient);

}  // namespace RubberBand

class StripScroll {
public:
    struct Limits {
        double maxOffset = 0;  // the largest resting offset; the smallest is 0
        double dimension = 0;  // the visible length along the axis, the rubber band's scale
        double coefficient = 0;
        double settleDuration = 0;

        Limits(double maxOffset, double dimension, double coefficient, double settleDuration)
            : maxOffset(maxOffset > 0 ? maxOffset : 0),
              dimension(dimension),
              coefficient(coefficient),
              settleDuration(settleDuration)
        {
        }
        bool operator==(const Limits&) const = default;
    };

    struct Input {
        enum class Kind { line, reveal, touch, momentum, lifted, momentumEnded, press };
        Kind kind = Kind::press;
        double delta = 0;
        double at = 0;  // only for `momentum`: the event's time

        // A wheel step without precise deltas, or a step the turn stacks ask for.
        static Input line(double delta) { return Input{Kind::line, delta, 0}; }
        // A programmatic scroll that brings a deck into view.
        static Input reveal(double delta) { return Input{Kind::reveal, delta, 0}; }
        // A precise delta while the fingers are on the trackpad.
        static Input touch(double delta) { return Input{Kind::touch, delta, 0}; }
        static Input momentum(double delta, double at) { return Input{Kind::momentum, delta, at}; }
        static Input lifted() { return Input{Kind::lifted, 0, 0}; }
        static Input momentumEnded() { return Input{Kind::momentumEnded, 0, 0}; }
        // The fingers touched the trackpad.
        static Input press() { return Input{Kind::press, 0, 0}; }
        bool operator==(const Input&) const = default;
    };

    // What the caller shows.
    struct Move {
        enum class Kind { jump, glide, settle, none };
        Kind kind = Kind::none;
        double offset = 0;    // for `jump` and `glide`
        ScrollSettle spring;  // for `settle`

        static Move jump(double offset) { return Move{Kind::jump, offset, {}}; }
        static Move glide(double offset) { return Move{Kind::glide, offset, {}}; }
        static Move settle(const ScrollSettle& spring) { return Move{Kind::settle, 0, spring}; }
        static Move none() { return Move{}; }
        bool operator==(const Move&) const = default;
    };

    // The resting offset: where the strip is, or where it will rest when a running settle ends.
    double offset() const { return offset_; }
    const std::optional<ScrollSettle>& settle() const { return settle_; }
    // The offset to draw at t.
    double shown(double t) const;

    Move handle(const Input& input, double now, const Limits& limits);
    // A finished drag that would come to rest at `target`.
    Move release(double target, double velocity, double now, const Limits& limits);
    // A drag in progress proposing offset x.
    Move drag(double x, const Limits& limits);
    // After the content or the viewport changed size.
    Move refit(const Limits& limits);

    bool operator==(const StripScroll&) const = default;

private:
    Move settleFrom(double from, double to, double velocity, double now, const Limits& limits);

    double offset_ = 0;
    std::optional<ScrollSettle> settle_;
    // The unclamped offset of touch scrolling beyond the ends, so that scrolling back undoes a pull exactly.
    std::optional<double> raw_;
    // The current momentum phase hit an end and is ignored from then on.
    bool momentumSpent_ = false;
    std::optional<double> lastMomentum_;
};

}  // namespace vireko
