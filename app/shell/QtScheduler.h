// Shell timers on the GUI thread's event loop.
#pragma once

#include "app/services/ShellScheduler.h"

#include <QTimer>
#include <map>
#include <memory>

namespace vireko {

// Runs closures once after a delay or at intervals, with one QTimer per id; an entry leaves the
// map when a one-shot fires or cancel() takes it.
class QtScheduler final : public ShellScheduler {
public:
    Id after(double seconds, std::function<void()> work) override;
    Id every(double seconds, double tolerance, std::function<void()> work) override;
    void cancel(Id id) override;

private:
    Id add(double seconds, bool repeat, Qt::TimerType type, std::function<void()> work);

    std::map<Id, std::unique_ptr<QTimer>> timers_;
    // Starts at 1, so callers can use 0 for no timer.
    Id next_ = 1;
};

}  // namespace vireko
