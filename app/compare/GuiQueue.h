// A work queue on the GUI thread's event loop: posted and delayed work as Qt timers, in monotonic time.
#pragma once

#include "core/queue/WorkQueue.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <map>

namespace vireko {

class GuiQueue final : public QObject, public WorkQueue {
    Q_OBJECT
public:
    explicit GuiQueue(QObject* parent = nullptr);
    ~GuiQueue() override;

    void post(Task task) override;
    Id after(double seconds, Task task) override;
    Id every(double seconds, Task task) override;
    Id whenReadable(int fd, Task task) override;
    void cancel(Id id) override;
    double now() const override { return monotonicSeconds(); }
    bool isCurrent() const override;
    void sync(Task task) override;

private:
    Id addTimer(double seconds, bool repeat, Task task);
    std::map<Id, QPointer<QObject>> handles_;
    Id nextId_ = 1;
};

}  // namespace vireko
