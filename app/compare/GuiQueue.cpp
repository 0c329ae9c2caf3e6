/*
 * Runs tasks on the event loop of the thread this object lives in. Delayed work and descriptor
 * watches become child QObjects filed under an id in `handles_`, which cancel(), finished one-shot
 * timers and the destructor clear. The map and the id counter have no lock, so those calls belong
 * on the queue's own thread, while post() and sync() may come from others.
 */
#include "app/compare/GuiQueue.h"

#include <QSocketNotifier>
#include <QThread>
#include <cmath>

namespace vireko {

GuiQueue::GuiQueue(QObject* parent) : QObject(parent)
{
}

GuiQueue::~GuiQueue()
{
    for (auto& [id, handle] : handles_) delete handle.data();
}

void GuiQueue::post(Task task)
{
    // Queued even when called on the queue's own thread, so the task never runs inside post().
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

WorkQueue::Id GuiQueue::addTimer(double seconds, bool repeat, Task task)
{
    const Id id = nextId_++;
    auto* timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeat);
    // A non-finite delay counts as 0, and the cap of 2e9 ms keeps the value within int: 0.25 s
    // gives 250.
    const double ms = std::isfinite(seconds) ? std::clamp(seconds * 1000, 0.0, 2e9) : 0.0;
    timer->setInterval(int(std::lround(ms)));
    connect(timer, &QTimer::timeout, this, [this, id, repeat, task = std::move(task)] {
        if (!repeat) {
            // Forget the timer before the work runs, so the work may schedule or cancel freely.
            const auto it = handles_.find(id);
            if (it != handles_.end()) {
                // The timer is still emitting here, so it must not be deleted at once.
                if (it->second) it->second->deleteLater();
                handles_.erase(it);
            }
        }
        task();
    });
    handles_[id] = timer;
    timer->start();
    return id;
}

WorkQueue::Id GuiQueue::after(double seconds, Task task)
{
    return addTimer(seconds, false, std::move(task));
}

WorkQueue::Id GuiQueue::every(double seconds, Task task)
{
    return addTimer(seconds, true, std::move(task));
}

WorkQueue::Id GuiQueue::whenReadable(int fd, Task task)
{
    const Id id = nextId_++;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [task = std::move(task)] { task(); });
    handles_[id] = notifier;
    return id;
}

void GuiQueue::cancel(Id id)
{
    const auto it = handles_.find(id);
    if (it == handles_.end()) return;
    if (it->second) {
        // Deletion waits for the event loop, so stopping now keeps the task from firing again
        // before then.
        if (auto* timer = qobject_cast<QTimer*>(it->second.data())) timer->stop();
        if (auto* notifier = qobject_cast<QSocketNotifier*>(it->second.data())) notifier->setEnabled(false);
        it->second->deleteLater();
    }
    handles_.erase(it);
}

bool GuiQueue::isCurrent() const
{
    return QThread::currentThread() == thread();
}

void GuiQueue::sync(Task task)
{
    // A blocking call queued to the current thread would deadlock, hence the direct run.
    if (isCurrent()) {
        task();
        return;
    }
    QMetaObject::invokeMethod(this, std::move(task), Qt::BlockingQueuedConnection);
}

}  // namespace vireko
