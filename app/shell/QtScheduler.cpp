// Shell timers on the GUI thread's event loop.
#include "app/shell/QtScheduler.h"

#include <cmath>

namespace vireko {

ShellScheduler::Id QtScheduler::after(double seconds, std::function<void()> work)
{
    return add(seconds, false, Qt::PreciseTimer, std::move(work));
}

ShellScheduler::Id QtScheduler::every(double seconds, double tolerance, std::function<void()> work)
{
    // A very coarse timer fires within whole seconds, and Qt may bunch it with other wake-ups; a larger
    // tolerance than that is never needed for work due once an hour.
    return add(seconds, true, tolerance >= 1.0 ? Qt::VeryCoarseTimer : Qt::CoarseTimer, std::move(work));
}

void QtScheduler::cancel(Id id)
{
    const auto found = timers_.find(id);
    if (found == timers_.end()) return;
    found->second->stop();
    // The timer may be the one whose work is running now.
    found->second.release()->deleteLater();
    timers_.erase(found);
}

ShellScheduler::Id QtScheduler::add(double seconds, bool repeat, Qt::TimerType type, std::function<void()> work)
{
    const Id id = next_++;
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(!repeat);
    timer->setTimerType(type);
    timer->setInterval(static_cast<int>(std::llround(std::max(0.0, seconds) * 1000.0)));
    QObject::connect(timer.get(), &QTimer::timeout, [this, id, repeat, work = std::move(work)] {
        if (!repeat) {
            const auto found = timers_.find(id);
            if (found != timers_.end()) {
                found->second.release()->deleteLater();
                timers_.erase(found);
            }
        }
        work();
    });
    timer->start();
    timers_.emplace(id, std::move(timer));
    return id;
}

}  // namespace vireko
