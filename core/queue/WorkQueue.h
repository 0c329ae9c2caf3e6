// A serial work queue: posted work, cancellable delayed work, repeating timers and readable-descriptor
// watches, all run one at a time. A timer that falls due or a descriptor that turns readable takes its
// turn behind the work posted before it, so steady posting cannot hold it back. `ThreadQueue` runs on its
// own thread (at normal priority unless made for bulk work) and costs nothing while idle; its timers wake it
// through a timerfd, which fires on time whatever the thread's nice level (a poll timeout of a niced thread
// is allowed 0.5% of lateness);
// `VirtualQueue` runs on the caller's thread in virtual time, for tests.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace vireko {

class WorkQueue {
public:
    using Task = std::function<void()>;
    using Id = std::uint64_t;  // of a timer or a descriptor watch; 0 is never used

    virtual ~WorkQueue() = default;

    virtual void post(Task task) = 0;
    // Runs `task` once, `seconds` from now, unless cancelled first.
    virtual Id after(double seconds, Task task) = 0;
    // Runs `task` every `seconds` until cancelled.
    virtual Id every(double seconds, Task task) = 0;
    // Calls `task` on the queue whenever `fd` is readable, until cancelled.
    virtual Id whenReadable(int fd, Task task) = 0;
    // Cancels a timer or watch; safe from any thread, and for ids already run or cancelled.
    virtual void cancel(Id id) = 0;
    // Monotonic seconds (virtual ones for `VirtualQueue`).
    virtual double now() const = 0;
    // True on the queue's own thread, inside its work.
    virtual bool isCurrent() const = 0;
    // Runs `task` on the queue and returns when it has run (at once when called on the queue): true. False
    // when the queue stopped first: the task never runs, and nothing else of the queue runs any more.
    virtual bool sync(Task task) = 0;
};

// Seconds since system start, from CLOCK_MONOTONIC.
double monotonicSeconds();

class ThreadQueue final : public WorkQueue {
public:
    // How the thread waits for its next timer: a timerfd, or the poll timeout alone (the kernel's slack on
    // it grows with the delay and the nice level; kept as the reference for benchmarks).
    enum class TimerWake { timerfd, pollTimeout };

    // A low-priority queue runs its thread as a bulk thread (ThreadPriority::lowerThisThread).
    explicit ThreadQueue(const char* name = "vireko-queue", bool lowPriority = false,
                         TimerWake timerWake = TimerWake::timerfd);
    // Stops the thread; work not yet run is dropped. Destroyed from its own work, the loop ends when that
    // work returns.
    ~ThreadQueue() override;
    ThreadQueue(const ThreadQueue&) = delete;
    ThreadQueue& operator=(const ThreadQueue&) = delete;

    void post(Task task) override;
    Id after(double seconds, Task task) override;
    Id every(double seconds, Task task) override;
    Id whenReadable(int fd, Task task) override;
    void cancel(Id id) override;
    double now() const override { return monotonicSeconds(); }
    bool isCurrent() const override;
    bool sync(Task task) override;

    // Ends the thread after the task running now, dropping what is left; idempotent. From the queue's own
    // work it returns at once and the loop ends when that work returns.
    void stop();

private:
    // What the loop works on; the thread holds it too, so that it outlives a queue destroyed by its own work.
    struct State;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

class VirtualQueue final : public WorkQueue {
public:
    explicit VirtualQueue(double start = 1000.0) : now_(start) {}

    void post(Task task) override;
    Id after(double seconds, Task task) override;
    Id every(double seconds, Task task) override;
    Id whenReadable(int fd, Task task) override;
    void cancel(Id id) override;
    double now() const override { return now_; }
    bool isCurrent() const override { return true; }
    bool sync(Task task) override
    {
        task();
        return true;
    }

    // Runs posted work, readable watches and due timers until nothing is left to do now.
    void runUntilIdle();
    // Moves time forward by `seconds`, running every timer in due order at its own time.
    void advance(double seconds);
    // Number of timers still pending.
    std::size_t pendingTimers() const { return timers_.size(); }

private:
    struct Timer {
        double due;
        double interval;
        Task task;
        bool queued = false;  // its turn waits among the tasks
    };
    struct Watch {
        int fd;
        std::shared_ptr<Task> task;
        bool queued = false;
    };
    // Gives each timer due at `now_` and each readable watch its turn behind the work already posted.
    void queueReady();
    std::optional<double> nextDue() const;
    void runTimer(Id id);
    void runWatch(Id id);

    double now_;
    std::deque<Task> tasks_;
    std::map<Id, Timer> timers_;
    std::map<Id, Watch> watches_;
    Id nextId_ = 1;
};

}  // namespace vireko
