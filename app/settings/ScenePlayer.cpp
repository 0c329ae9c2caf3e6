// Running a preview scene's steps on one timer.
#include "app/settings/ScenePlayer.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>

namespace vireko {

namespace {

// Runs a scene as a list of timed steps, first the start list and then the loop over and over.
// play() resets the position and calls tick(), which applies the steps that are due, moves the due
// time on and lets schedule() arm the timer again. The fields keep their values between scenes, so
// a new scene animates from where the last one left them.
double monotonicSeconds()
{
    static QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return double(started.nsecsElapsed()) / 1e9;
}

}  // namespace

ScenePlayer::ScenePlayer(Clock clock, QObject* parent) : QObject(parent), clock_(std::move(clock))
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ScenePlayer::tick);
}

double ScenePlayer::now() const
{
    return clock_ ? clock_() : monotonicSeconds();
}

bool ScenePlayer::play(const PlayKey& key, const SceneScript& script, double scale)
{
    if (key_ == key) return false;
    key_ = key;
    script_ = script;
    scale_ = scale;
    ++generation_;
    running_ = true;
    inLoop_ = false;
    index_ = 0;
    // The first step is due now, so it is applied before play() returns.
    due_ = now();
    tick();
    return true;
}

void ScenePlayer::stop()
{
    key_.reset();
    running_ = false;
    ++generation_;
    schedule();
}

void ScenePlayer::set(SceneField field, double value, const Animation& animation)
{
    values_[size_t(field)].animate(value, animation, now());
    schedule();
    Q_EMIT changed();
}

double ScenePlayer::value(SceneField field) const
{
    return values_[size_t(field)].value(now());
}

void ScenePlayer::apply(const SceneStep& step, double at)
{
    for (const SceneChange& c : step.changes) {
        AnimatedValue& v = values_[size_t(c.field)];
        if (c.animation.kind == Animation::Kind::none)
            v.set(c.value);
        else
            v.animate(c.value, c.animation, at);
    }
}

void ScenePlayer::tick()
{
    const double t = now();
    // A loop that takes no time would never give the event loop back.
    if (script_.loopLength() <= 0) script_.loop.clear();
    while (running_ && t >= due_) {
        const std::vector<SceneStep>& steps = inLoop_ ? script_.loop : script_.start;
        // The end of the start list enters the loop, and the end of the loop wraps to its first
        // step.
        if (index_ >= steps.size()) {
            if (script_.loop.empty()) {
                running_ = false;
                break;
            }
            inLoop_ = true;
            index_ = 0;
            continue;
        }
        const SceneStep& step = steps[index_++];
        // Late ticks do not shift the scene: each step starts at its own time.
        apply(step, due_);
        // The next time builds on the last due time, not on the clock: 10.0 with a wait of 0.5 at
        // scale 2 gives 11.0, even if this tick came at 10.3.
        due_ += std::max(0.0, step.wait) * scale_;
    }
    schedule();
    Q_EMIT changed();
}

void ScenePlayer::schedule()
{
    const double t = now();
    const bool moving =
        std::any_of(values_.begin(), values_.end(), [t](const AnimatedValue& v) { return v.isAnimating(t); });
    if (moving) {
        // The timer fires once, so during motion each tick has to ask for the next frame.
        timer_.start(16);
    } else if (running_) {
        // Rounding up avoids waking before the step is due: 12.3 ms becomes 13.
        timer_.start(int(std::ceil(std::max(0.0, due_ - t) * 1000)));
    } else {
        timer_.stop();
    }
}

}  // namespace vireko
