// The application delegate's timers: repeating and one-shot work on the GUI thread.
#pragma once

#include <QtGlobal>
#include <functional>

namespace vireko {

// Repeating and one-shot work on the GUI thread, replaceable so that tests can move time.
class ShellScheduler {
public:
    using Id = quint64;
    virtual ~ShellScheduler() = default;
    virtual Id after(double seconds, std::function<void()> work) = 0;
    // Repeats every `seconds`, allowed to run up to `tolerance` seconds late so timers can be bunched.
    virtual Id every(double seconds, double tolerance, std::function<void()> work) = 0;
    virtual void cancel(Id id) = 0;
};

}  // namespace vireko
