#include "core/queue/WorkQueue.h"

#include "core/queue/ThreadPriority.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <future>
#include <vector>

namespace vireko {

double monotonicSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

namespace {

// The longest delay kept: about 31 years, far beyond any timer's use, so that due times stay finite and
// every conversion of them to the kernel's integers is in range.
constexpr double longestDelay = 1e9;

// A delay made safe to add and convert: not-a-number and negatives are 0, anything longer the longest.
double delayOf(double seconds)
{
    return seconds > 0 ? std::min(seconds, longestDelay) : 0.0;
}

// A repeating timer's interval, at least a millisecond so that it can never spin.
double intervalOf(double seconds)
{
    return std::max(delayOf(seconds), 1e-3);
}

}  // namespace

// ---- ThreadQueue

struct ThreadQueue::State {
    struct Timer {
        double due;
        double interval;  // 0 for one-shot
        Task task;
        bool queued = false;  // its turn waits among the tasks
    };
    struct Watch {
        int fd;
        std::shared_ptr<Task> task;
        bool queued = false;
    };

    std::mutex mutex;
    std::condition_variable ended;
    std::deque<Task> tasks;
    std::map<Id, Timer> timers;
    std::map<Id, Watch> watches;
    Id nextId = 1;
    bool stopping = false;
    bool finished = false;  // the loop has ended and dropped its work
    int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Armed at the next timer's due time; -1 when timers wait on the poll timeout alone.
    int timerFd = -1;
    std::thread::id threadId;

    explicit State(TimerWake timerWake)
    {
        if (timerWake == TimerWake::timerfd)
            timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    }

    ~State()
    {
        if (wakeFd >= 0) close(wakeFd);
        if (timerFd >= 0) close(timerFd);
    }

    // Arms the timerfd at the absolute monotonic time `due`, rounded up to the nanosecond so that the
    // timer is due when it fires; disarms it when `due` is negative. False when the kernel refused.
    bool armTimer(double due) const
    {
        itimerspec spec{};
        if (due >= 0) {
            const double whole = std::floor(due);
            spec.it_value.tv_sec = static_cast<time_t>(whole);
            spec.it_value.tv_nsec = static_cast<long>(std::ceil((due - whole) * 1e9));
            if (spec.it_value.tv_nsec >= 1000000000L) {
                ++spec.it_value.tv_sec;
                spec.it_value.tv_nsec -= 1000000000L;
            }
            if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0) spec.it_value.tv_nsec = 1;
        }
        return timerfd_settime(timerFd, TFD_TIMER_ABSTIME, &spec, nullptr) == 0;
    }

    void wake() const
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(wakeFd, &one, sizeof one);
    }

    // Gives each due timer its turn behind the work already posted. Called with the lock held.
    void queueDueTimers(double now)
    {
        std::vector<std::pair<double, Id>> due;
        for (const auto& [id, timer] : timers)
            if (!timer.queued && timer.due <= now) due.emplace_back(timer.due, id);
        // The earliest first; ties in creation order.
        std::sort(due.begin(), due.end());
        for (const auto& [when, id] : due) {
            Timer& timer = timers.at(id);
            timer.queued = true;
            if (timer.interval > 0) timer.due = std::max(timer.due + timer.interval, now);
            tasks.push_back([this, id = id] { runTimer(id); });
        }
    }

    void runTimer(Id id)
    {
        Task task;
        {
            std::lock_guard lock(mutex);
            auto it = timers.find(id);
            if (it == timers.end()) return;  // cancelled while it waited its turn
            it->second.queued = false;
            if (it->second.interval > 0) {
                task = it->second.task;
            } else {
                task = std::move(it->second.task);
                timers.erase(it);
            }
        }
        task();
    }

    void runWatch(Id id)
    {
        std::shared_ptr<Task> task;
        {
            std::lock_guard lock(mutex);
            auto it = watches.find(id);
            if (it == watches.end()) return;
            it->second.queued = false;
            task = it->second.task;
        }
        (*task)();
    }

    // Waits at most `timeout` seconds (forever when negative) for the wake descriptor, the timerfd or a
    // watched one, and gives each readable watch its turn.
    void poll(double timeout)
    {
        std::vector<pollfd> fds{pollfd{wakeFd, POLLIN, 0}, pollfd{timerFd, POLLIN, 0}};
        constexpr std::size_t firstWatch = 2;
        std::vector<Id> ids;
        {
            std::lock_guard lock(mutex);
            for (const auto& [id, watch] : watches) {
                if (watch.queued) continue;
                fds.push_back(pollfd{watch.fd, POLLIN, 0});
                ids.push_back(id);
            }
        }
        // Timeouts longer than poll can take (24.8 days) wait their most and come round again.
        const int ms =
            timeout < 0 ? -1 : static_cast<int>(std::min(std::ceil(timeout * 1000.0), double(INT_MAX)));
        if (::poll(fds.data(), fds.size(), ms) <= 0) return;
        for (std::size_t i = 0; i < firstWatch; ++i) {
            if (fds[i].revents & POLLIN) {
                std::uint64_t count;
                [[maybe_unused]] ssize_t n = read(fds[i].fd, &count, sizeof count);
            }
        }
        std::lock_guard lock(mutex);
        for (std::size_t i = firstWatch; i < fds.size(); ++i) {
            auto it = watches.find(ids[i - firstWatch]);
            if (it == watches.end()) continue;  // cancelled meanwhile
            if (fds[i].revents & POLLNVAL) {
                // Closed while still watched: drop the watch rather than wake for it forever.
                watches.erase(it);
                continue;
            }
            if (!(fds[i].revents & (POLLIN | POLLERR | POLLHUP))) continue;
            it->second.queued = true;
            tasks.push_back([this, id = ids[i - firstWatch]] { runWatch(id); });
        }
    }

    void run()
    {
        for (;;) {
            Task task;
            double timeout = -1;
            {
                std::lock_guard lock(mutex);
                if (stopping) break;
                const double now = monotonicSeconds();
                queueDueTimers(now);
                if (tasks.empty()) {
                    double due = -1;
                    for (const auto& [id, timer] : timers)
                        if (!timer.queued && (due < 0 || timer.due < due)) due = timer.due;
                    if (timerFd >= 0 && armTimer(due)) {
                        // The timerfd wakes the poll; its timeout only backs it up, well after.
                        timeout = due < 0 ? -1 : due - now + 1.0;
                    } else {
                        timeout = due < 0 ? -1 : due - now;
                    }
                } else {
                    // Work is waiting: only look whether a descriptor has turned readable meanwhile.
                    timeout = 0;
                }
            }
            poll(timeout);
            {
                std::lock_guard lock(mutex);
                if (stopping) break;
                if (tasks.empty()) continue;
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            task();
        }
        finish();
    }

    // Drops the work left, which releases the callers of sync waiting on it, and says the loop has ended.
    void finish()
    {
        std::deque<Task> dropped;
        std::map<Id, Timer> droppedTimers;
        std::map<Id, Watch> droppedWatches;
        {
            std::lock_guard lock(mutex);
            dropped.swap(tasks);
            droppedTimers.swap(timers);
            droppedWatches.swap(watches);
        }
        // Outside the lock: dropping a task may run destructors that call back into the queue.
        dropped.clear();
        droppedTimers.clear();
        droppedWatches.clear();
        {
            std::lock_guard lock(mutex);
            finished = true;
        }
        ended.notify_all();
    }
};

ThreadQueue::ThreadQueue(const char* name, bool lowPriority, TimerWake timerWake)
    : state_(std::make_shared<State>(timerWake))
{
    std::promise<void> started;
    auto ready = started.get_future();
    thread_ = std::thread([state = state_, name, lowPriority, &started] {
        pthread_setname_np(pthread_self(), std::string(name).substr(0, 15).c_str());
        if (lowPriority) ThreadPriority::lowerThisThread();
        // The default slack of 50 us, set explicitly: a thread inherits its creator's, which may be larger.
        prctl(PR_SET_TIMERSLACK, 50000UL, 0UL, 0UL, 0UL);
        {
            std::lock_guard lock(state->mutex);
            state->threadId = std::this_thread::get_id();
        }
        started.set_value();
        state->run();
    });
    ready.wait();
}

ThreadQueue::~ThreadQueue()
{
    stop();
}

void ThreadQueue::stop()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake();
    if (!thread_.joinable()) return;
    // Stopped from its own work: the loop ends when that work returns, and the thread keeps the state
    // alive until then.
    if (std::this_thread::get_id() == thread_.get_id())
        thread_.detach();
    else
        thread_.join();
}

void ThreadQueue::post(Task task)
{
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopping) return;
        state_->tasks.push_back(std::move(task));
    }
    state_->wake();
}

WorkQueue::Id ThreadQueue::after(double seconds, Task task)
{
    Id id;
    {
        std::lock_guard lock(state_->mutex);
        id = state_->nextId++;
        if (state_->stopping) return id;
        state_->timers.emplace(id, State::Timer{monotonicSeconds() + delayOf(seconds), 0.0, std::move(task)});
    }
    state_->wake();
    return id;
}

WorkQueue::Id ThreadQueue::every(double seconds, Task task)
{
    Id id;
    {
        std::lock_guard lock(state_->mutex);
        id = state_->nextId++;
        if (state_->stopping) return id;
        state_->timers.emplace(
            id, State::Timer{monotonicSeconds() + delayOf(seconds), intervalOf(seconds), std::move(task)});
    }
    state_->wake();
    return id;
}

WorkQueue::Id ThreadQueue::whenReadable(int fd, Task task)
{
    Id id;
    {
        std::lock_guard lock(state_->mutex);
        id = state_->nextId++;
        if (state_->stopping) return id;
        state_->watches.emplace(id, State::Watch{fd, std::make_shared<Task>(std::move(task))});
    }
    state_->wake();
    return id;
}

void ThreadQueue::cancel(Id id)
{
    bool watched;
    {
        std::lock_guard lock(state_->mutex);
        state_->timers.erase(id);
        watched = state_->watches.erase(id) > 0;
    }
    // The loop may be waiting on that descriptor, which its owner is about to close.
    if (watched) state_->wake();
}

bool ThreadQueue::isCurrent() const
{
    std::lock_guard lock(state_->mutex);
    return std::this_thread::get_id() == state_->threadId;
}

bool ThreadQueue::sync(Task task)
{
    if (isCurrent()) {
        task();
        return true;
    }
    // The flag is set by the task; the promise is kept by whatever drops the task, run or not, so a
    // caller is never left waiting on a queue that stopped.
    struct Signal {
        std::promise<bool> promise;
        bool ran = false;
        ~Signal() { promise.set_value(ran); }
    };
    auto signal = std::make_shared<Signal>();
    auto finished = signal->promise.get_future();
    {
        std::unique_lock lock(state_->mutex);
        if (state_->stopping) {
            // Wait for the loop to end, so that false always means that nothing of the queue still runs.
            state_->ended.wait(lock, [&] { return state_->finished; });
            return false;
        }
        state_->tasks.push_back([task = std::move(task), signal] {
            task();
            signal->ran = true;
        });
    }
    signal.reset();
    state_->wake();
    return finished.get();
}

// ---- VirtualQueue

void VirtualQueue::post(Task task)
{
    tasks_.push_back(std::move(task));
}

WorkQueue::Id VirtualQueue::after(double seconds, Task task)
{
    const Id id = nextId_++;
    timers_.emplace(id, Timer{now_ + delayOf(seconds), 0.0, std::move(task)});
    return id;
}

WorkQueue::Id VirtualQueue::every(double seconds, Task task)
{
    const Id id = nextId_++;
    timers_.emplace(id, Timer{now_ + delayOf(seconds), intervalOf(seconds), std::move(task)});
    return id;
}

WorkQueue::Id VirtualQueue::whenReadable(int fd, Task task)
{
    const Id id = nextId_++;
    watches_.emplace(id, Watch{fd, std::make_shared<Task>(std::move(task))});
    return id;
}

void VirtualQueue::cancel(Id id)
{
    timers_.erase(id);
    watches_.erase(id);
}

void VirtualQueue::queueReady()
{
    std::vector<std::pair<double, Id>> due;
    for (const auto& [id, timer] : timers_)
        if (!timer.queued && timer.due <= now_) due.emplace_back(timer.due, id);
    std::sort(due.begin(), due.end());
    for (const auto& [when, id] : due) {
        Timer& timer = timers_.at(id);
        timer.queued = true;
        if (timer.interval > 0) timer.due = std::max(timer.due + timer.interval, now_);
        tasks_.push_back([this, id = id] { runTimer(id); });
    }
    for (auto& [id, watch] : watches_) {
        if (watch.queued) continue;
        pollfd fd{watch.fd, POLLIN, 0};
        if (poll(&fd, 1, 0) <= 0 || (fd.revents & POLLNVAL)) continue;
        watch.queued = true;
        tasks_.push_back([this, id = id] { runWatch(id); });
    }
}

std::optional<double> VirtualQueue::nextDue() const
{
    std::optional<double> next;
    for (const auto& [id, timer] : timers_)
        if (!timer.queued && (!next || timer.due < *next)) next = timer.due;
    return next;
}

void VirtualQueue::runTimer(Id id)
{
    auto it = timers_.find(id);
    if (it == timers_.end()) return;  // cancelled while it waited its turn
    it->second.queued = false;
    Task task;
    if (it->second.interval > 0) {
        task = it->second.task;
    } else {
        task = std::move(it->second.task);
        timers_.erase(it);
    }
    task();
}

void VirtualQueue::runWatch(Id id)
{
    auto it = watches_.find(id);
    if (it == watches_.end()) return;
    it->second.queued = false;
    const std::shared_ptr<Task> task = it->second.task;
    (*task)();
}

void VirtualQueue::runUntilIdle()
{
    for (;;) {
        queueReady();
        if (tasks_.empty()) break;
        Task task = std::move(tasks_.front());
        tasks_.pop_front();
        task();
    }
}

void VirtualQueue::advance(double seconds)
{
    const double end = now_ + seconds;
    runUntilIdle();
    for (auto due = nextDue(); due && *due <= end; due = nextDue()) {
        now_ = std::max(now_, *due);
        runUntilIdle();
    }
    now_ = end;
    runUntilIdle();
}

}  // namespace vireko
