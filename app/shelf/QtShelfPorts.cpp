/*
 * Connects the shelf model's ports to Qt's event loop. Delayed and posted work runs later on the
 * context object's thread, whereas a change given to the animator runs at once, with its animation
 * readable only until the change returns.
 */
#include "app/shelf/QtShelfPorts.h"

#include "app/platform/ScreenSpace.h"
#include "core/queue/WorkQueue.h"

#include <QCursor>
#include <QMetaObject>
#include <QTimer>
#include <cmath>

namespace vireko {

double MonotonicClock::now() const
{
    return monotonicSeconds();
}

TimerScheduler::~TimerScheduler()
{
    for (const auto& [id, timer] : timers_)
        delete timer;
}

Scheduler::Id TimerScheduler::after(double seconds, std::function<void()> work)
{
    const Id id = next_++;
    auto* timer = new QTimer(context_);
    timer->setSingleShot(true);
    // Qt's coarse timers may fire up to 5% early, which would defeat the rounding up below.
    timer->setTimerType(Qt::PreciseTimer);
    // Rounded up: a timer must not fire before the moment it was asked for.
    timer->setInterval(int(std::min(std::ceil(std::max(0.0, seconds) * 1000), 2.0e9)));
    // The entry goes before the work runs, so the work may schedule again or cancel its own id
    // harmlessly. The timer is deleted later because this lambda belongs to its connection and is
    // still running.
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, work = std::move(work)] {
        const auto it = timers_.find(id);
        if (it == timers_.end()) return;
        it->second->deleteLater();
        timers_.erase(it);
        work();
    });
    timers_[id] = timer;
    timer->start();
    return id;
}

void TimerScheduler::cancel(Id id)
{
    const auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->stop();
    it->second->deleteLater();
    timers_.erase(it);
}

void TimerScheduler::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(context_, std::move(work), Qt::QueuedConnection);
}

Engine::Executor guiExecutor(QObject* context)
{
    // The guard is read when work arrives, not when the executor is made.
    return [guard = QPointer<QObject>(context)](std::function<void()> work) {
        if (QObject* target = guard.data())
            QMetaObject::invokeMethod(target, std::move(work), Qt::QueuedConnection);
    };
}

namespace {

thread_local const Animation* currentAnimation = nullptr;

}  // namespace

void ChangeAnimator::animate(const Animation& animation, const std::function<void()>& change)
{
    // Restoring the outer animation lets changes nest: after an inner change, the rest of the
    // outer one sees its own again.
    const Animation* outer = currentAnimation;
    currentAnimation = &animation;
    change();
    currentAnimation = outer;
}

const Animation* ChangeAnimator::current()
{
    return currentAnimation;
}

Point CursorPointer::position() const
{
    return ScreenSpace::pixelFromQt(QCursor::pos());
}

}  // namespace vireko
