/*
 * Keeps one QTimer per pending action, keyed by a growing id that starts at 1. Whichever takes the
 * entry out of the map, the timeout or cancel(), disposes of the timer, so a spent id finds
 * nothing.
 */
#include "app/canvas/Timeline.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

namespace vireko {

QtTimeline::QtTimeline()
{
    clock_.start();
}

QtTimeline::~QtTimeline()
{
    for (QTimer* timer : std::as_const(timers_)) delete timer;
}

double QtTimeline::now() const
{
    return static_cast<double>(clock_.nsecsElapsed()) / 1e9;
}

Timeline::Id QtTimeline::after(double seconds, std::function<void()> action)
{
    const Id id = next_++;
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // A non-finite delay becomes 0, and the cap of 2e9 ms keeps the value within the int that
    // start() takes.
    const double ms = std::isfinite(seconds) ? std::clamp(seconds * 1000, 0.0, 2e9) : 0.0;
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, action = std::move(action)] {
        // The timer goes before the action runs, so the action may schedule or cancel freely.
        if (QTimer* t = timers_.take(id)) t->deleteLater();
        action();
    });
    timers_.insert(id, timer);
    timer->start(static_cast<int>(std::ceil(ms)));
    return id;
}

void QtTimeline::cancel(Id id)
{
    if (QTimer* timer = timers_.take(id)) {
        timer->stop();
        timer->deleteLater();
    }
}

}  // namespace vireko
