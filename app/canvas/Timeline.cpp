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

Timeline::Id ManualTimeline::after(double seconds, std::function<void()> action)
{
    const Id id = next_++;
    queue_.emplace(Key{now_ + (std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0), id}, std::move(action));
    return id;
}

void ManualTimeline::cancel(Id id)
{
    for (auto it = queue_.begin(); it != queue_.end(); ++it)
        if (it->first.id == id) {
            queue_.erase(it);
            return;
        }
}

void ManualTimeline::advance(double seconds)
{
    advanceTo(now_ + std::max(seconds, 0.0));
}

void ManualTimeline::advanceTo(double time)
{
    while (!queue_.empty() && queue_.begin()->first.at <= time) {
        auto node = queue_.extract(queue_.begin());
        now_ = std::max(now_, node.key().at);
        node.mapped()();
    }
    now_ = std::max(now_, time);
}

}  // namespace vireko
