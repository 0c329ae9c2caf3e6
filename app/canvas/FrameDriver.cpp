/*
 * Drives Animated values with one shared timer. A value that starts moving registers itself in
 * moving_; each tick removes those at rest, asks for a repaint and then runs their settle actions,
 * and the timer stops when nothing is left. Values hold a reference to the driver and call it from
 * their destructor, so the driver must outlive them.
 */
#include "app/canvas/FrameDriver.h"

#include "app/canvas/Animated.h"
#include "app/canvas/AnimationScope.h"

#include <algorithm>

namespace vireko {

FrameDriver::FrameDriver(Timeline& timeline, QObject* parent) : QObject(parent), timeline_(timeline)
{
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(16);
    connect(&timer_, &QTimer::timeout, this, &FrameDriver::tick);
}

FrameDriver::~FrameDriver() = default;

void FrameDriver::startMoving(Animated* value)
{
    // A value retargeted in mid-motion is already listed and must not be added twice, or it would
    // settle twice.
    if (std::find(moving_.begin(), moving_.end(), value) == moving_.end()) moving_.push_back(value);
    if (!timer_.isActive()) timer_.start();
    Q_EMIT frame();
}

void FrameDriver::forget(Animated* value)
{
    moving_.erase(std::remove(moving_.begin(), moving_.end(), value), moving_.end());
}

void FrameDriver::tick()
{
    // One time for the whole pass, so values are judged at the same instant. Settled ones are
    // collected first because forget changes the vector being walked.
    const double now = timeline_.now();
    std::vector<Animated*> settled;
    for (Animated* value : moving_)
        if (!value->value_.isAnimating(now)) settled.push_back(value);
    for (Animated* value : settled) forget(value);
    Q_EMIT frame();
    // A settle action may destroy other settled values (a ghost removing itself and its subtree): run each
    // only while its value is still known to be alive, tracked by the values destroyed meanwhile.
    for (std::size_t i = 0; i < settled.size(); ++i) {
        Animated* value = settled[i];
        if (!value) continue;
        if (!value->onSettled_) continue;
        // The copy keeps the function alive if the action destroys its own value or replaces the
        // callback.
        auto action = value->onSettled_;
        dying_ = &settled;
        action();
        dying_ = nullptr;
    }
    // Tested last, since a settle action may have started new motion.
    if (moving_.empty()) timer_.stop();
}

Animated::Animated(FrameDriver& driver, double value) : driver_(driver), value_(value) {}

Animated::~Animated()
{
    // Leaves the moving list, then blanks its slot in a settle pass under way so that tick skips
    // it.
    driver_.forget(this);
    if (driver_.dying_)
        for (Animated*& value : *driver_.dying_)
            if (value == this) value = nullptr;
}

void Animated::set(double target)
{
    if (target == value_.target()) return;
    const std::optional<Animation> animation = AnimationScope::current();
    if (animation && animation->kind != Animation::Kind::none) {
        animate(target, *animation);
    } else {
        jump(target);
    }
}

void Animated::animate(double target, const Animation& animation)
{
    const double now = driver_.now();
    value_.animate(target, animation, now);
    // An animation that is over at once needs no timer, but its new value still has to be painted.
    if (value_.isAnimating(now))
        driver_.startMoving(this);
    else
        driver_.requestFrame();
}

void Animated::jump(double value)
{
    // Compared with the value shown, before it is overwritten. Forgetting the value afterwards
    // means a jump in mid-motion runs no settle action.
    const bool changed = value != value_.value(driver_.now());
    value_.set(value);
    driver_.forget(this);
    if (changed) driver_.requestFrame();
}

double Animated::value() const
{
    return value_.value(driver_.now());
}

double Animated::velocity() const
{
    return value_.velocity(driver_.now());
}

bool Animated::isMoving() const
{
    return value_.isAnimating(driver_.now());
}

}  // namespace vireko
