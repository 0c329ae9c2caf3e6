// A number a view draws that moves with the animation of the change that set it (AnimationScope): springs
// keep position and velocity when retargeted, curves start from the value shown. While it moves its frame
// driver ticks; at rest it costs nothing.
#pragma once

#include "app/canvas/FrameDriver.h"
#include "core/motion/Animation.h"

#include <functional>

namespace vireko {

class Animated {
public:
    explicit Animated(FrameDriver& driver, double value = 0);
    ~Animated();
    Animated(const Animated&) = delete;
    Animated& operator=(const Animated&) = delete;

    // To `target` with the current scope's animation, or at once outside a scope. Setting the target a
    // value already heads for changes nothing (the running motion is kept).
    void set(double target);
    void animate(double target, const Animation& animation);
    void jump(double value);

    double value() const;
    double target() const { return value_.target(); }
    double velocity() const;
    bool isMoving() const;
    // Runs once each time the value comes to rest after moving (from the driver's tick).
    void setOnSettled(std::function<void()> action) { onSettled_ = std::move(action); }

private:
    friend class FrameDriver;
    FrameDriver& driver_;
    AnimatedValue value_;
    std::function<void()> onSettled_;
};

}  // namespace vireko
