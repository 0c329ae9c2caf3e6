// The shelf model's ports on Qt: the monotonic clock, single-shot timers, the GUI-thread executor of the
// engine's callbacks, the animation a change asked for and the pointer.
#pragma once

#include "core/engine/Engine.h"
#include "core/shelf/ShelfPorts.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>

class QTimer;

namespace vireko {

// Seconds since system start from CLOCK_MONOTONIC.
class MonotonicClock final : public Clock {
public:
    double now() const override;
};

// Single-shot QTimers on the thread of `context`; they die with it.
class TimerScheduler final : public Scheduler {
public:
    explicit TimerScheduler(QObject* context) : context_(context) {}
    ~TimerScheduler() override;
    Id after(double seconds, std::function<void()> work) override;
    void cancel(Id id) override;
    void post(std::function<void()> work) override;

private:
    QPointer<QObject> context_;
    std::map<Id, QTimer*> timers_;
    Id next_ = 1;
};

// Runs callbacks of other threads on the thread of `context`, dropped once it is gone.
Engine::Executor guiExecutor(QObject* context);

// Runs a change at once and keeps, for the views that read it during the change, the animation it asked for.
class ChangeAnimator final : public Animator {
public:
    void animate(const Animation& animation, const std::function<void()>& change) override;
    // The animation of the change running now; none outside a change.
    static const Animation* current();
};

// The pointer where the X server has it, in the y-up screen space.
class CursorPointer final : public PointerPort {
public:
    Point position() const override;
};

}  // namespace vireko
