#include "core/queue/WorkQueue.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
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

// ---- ThreadQueue

ThreadQueue::ThreadQueue(const char* name, bool lowPriority)
{
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::promise<void> started;
    auto ready = started.get_future();
    thread_ = std::thread([this, name, lowPriority, &started] {
        pthread_setname_np(pthread_self(), std::string(name).substr(0, 15).c_str());
        if (lowPriority) setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
        {
            std::lock_guard lock(mutex_);
            threadId_ = std::this_thread::get_id();
        }
        started.set_value();
        run();
    });
    ready.wait();
}

ThreadQueue::~ThreadQueue()
{
    stop();
    if (wakeFd_ >= 0) close(wakeFd_);
}

void ThreadQueue::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake();
    if (!thread_.joinable()) return;
    // Stopped from its own work: the loop ends when that work returns.
    if (std::this_thread::get_id() == thread_.get_id())
        thread_.detach();
    else
        thread_.join();
}

void ThreadQueue::wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
}

void ThreadQueue::post(Task task)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        tasks_.push_back(std::move(task));
    }
    wake();
}

WorkQueue::Id ThreadQueue::addTimer(double seconds, double interval, Task task)
{
    Id id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        if (stopping_) return id;
        timers_.emplace(id, Timer{monotonicSeconds() + std::max(0.0, seconds), interval, std::move(task)});
    }
    wake();
    return id;
}

WorkQueue::Id ThreadQueue::after(double seconds, Task task)
{
    return addTimer(seconds, 0.0, std::move(task));
}

WorkQueue::Id ThreadQueue::every(double seconds, Task task)
{
    return addTimer(seconds, std::max(seconds, 1e-3), std::move(task));
}

WorkQueue::Id ThreadQueue::whenReadable(int fd, Task task)
{
    Id id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        if (stopping_) return id;
        watches_.emplace(id, std::make_pair(fd, std::make_shared<Task>(std::move(task))));
    }
    wake();
    return id;
}

void ThreadQueue::cancel(Id id)
{
    bool watched;
    {
        std::lock_guard lock(mutex_);
        timers_.erase(id);
        watched = watches_.erase(id) > 0;
    }
    // The loop may be waiting on that descriptor, which its owner is about to close.
    if (watched) wake();
}

bool ThreadQueue::isCurrent() const
{
    std::lock_guard lock(mutex_);
    return std::this_thread::get_id() == threadId_;
}

void ThreadQueue::sync(Task task)
{
    if (isCurrent()) {
        task();
        return;
    }
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        // A guard keeps the caller from waiting forever when the queue stops before the task runs.
        struct Signal {
            std::shared_ptr<std::promise<void>> promise;
            ~Signal() { promise->set_value(); }
        };
        auto signal = std::shared_ptr<Signal>(new Signal{done});
        tasks_.push_back([task = std::move(task), signal]() mutable { task(); });
    }
    wake();
    finished.wait();
}

void ThreadQueue::run()
{
    std::vector<pollfd> fds;
    std::vector<std::pair<Id, std::shared_ptr<Task>>> watchTasks;
    for (;;) {
        double timeout = -1;
        {
            std::unique_lock lock(mutex_);
            if (stopping_) break;
            if (!tasks_.empty()) {
                Task task = std::move(tasks_.front());
                tasks_.pop_front();
                lock.unlock();
                task();
                continue;
            }
            const double now = monotonicSeconds();
            // The earliest due timer runs first; ties in creation order.
            auto due = timers_.end();
            for (auto it = timers_.begin(); it != timers_.end(); ++it)
                if (due == timers_.end() || it->second.due < due->second.due) due = it;
            if (due != timers_.end() && due->second.due <= now) {
                Task task;
                if (due->second.interval > 0) {
                    task = due->second.task;
                    due->second.due = std::max(due->second.due + due->second.interval, now);
                } else {
                    task = std::move(due->second.task);
                    timers_.erase(due);
                }
                lock.unlock();
                task();
                continue;
            }
            if (due != timers_.end()) timeout = due->second.due - now;
            fds.assign(1, pollfd{wakeFd_, POLLIN, 0});
            watchTasks.clear();
            for (const auto& [id, watch] : watches_) {
                fds.push_back(pollfd{watch.first, POLLIN, 0});
                watchTasks.emplace_back(id, watch.second);
            }
        }
        const int ms = timeout < 0 ? -1 : static_cast<int>(std::ceil(timeout * 1000.0));
        const int ready = poll(fds.data(), fds.size(), ms);
        if (ready <= 0) continue;
        if (fds[0].revents & POLLIN) {
            std::uint64_t count;
            [[maybe_unused]] ssize_t n = read(wakeFd_, &count, sizeof count);
        }
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].revents & POLLNVAL) {
                // Closed while still watched: drop the watch rather than wake for it forever.
                std::lock_guard lock(mutex_);
                watches_.erase(watchTasks[i - 1].first);
                continue;
            }
            if (!(fds[i].revents & (POLLIN | POLLERR | POLLHUP))) continue;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
                if (!watches_.contains(watchTasks[i - 1].first)) continue;  // cancelled meanwhile
            }
            (*watchTasks[i - 1].second)();
        }
    }
}

// ---- VirtualQueue

void VirtualQueue::post(Task task)
{
    tasks_.push_back(std::move(task));
}

WorkQueue::Id VirtualQueue::after(double seconds, Task task)
{
    const Id id = nextId_++;
    timers_.emplace(id, Timer{now_ + std::max(0.0, seconds), 0.0, id, std::move(task)});
    return id;
}

WorkQueue::Id VirtualQueue::every(double seconds, Task task)
{
    const Id id = nextId_++;
    timers_.emplace(id, Timer{now_ + std::max(0.0, seconds), std::max(seconds, 1e-3), id, std::move(task)});
    return id;
}

WorkQueue::Id VirtualQueue::whenReadable(int fd, Task task)
{
    const Id id = nextId_++;
    watches_.emplace(id, std::make_pair(fd, std::make_shared<Task>(std::move(task))));
    return id;
}

void VirtualQueue::cancel(Id id)
{
    timers_.erase(id);
    watches_.erase(id);
}

bool VirtualQueue::runOneDue(double limit)
{
    auto due = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it)
        if (due == timers_.end() || it->second.due < due->second.due) due = it;
    if (due == timers_.end() || due->second.due > limit) return false;
    now_ = std::max(now_, due->second.due);
    Task task;
    if (due->second.interval > 0) {
        task = due->second.task;
        due->second.due += due->second.interval;
    } else {
        task = std::move(due->second.task);
        timers_.erase(due);
    }
    task();
    return true;
}

bool VirtualQueue::pollWatches()
{
    bool ran = false;
    std::vector<std::pair<Id, std::pair<int, std::shared_ptr<Task>>>> watches(watches_.begin(),
                                                                              watches_.end());
    for (const auto& [id, watch] : watches) {
        pollfd fd{watch.first, POLLIN, 0};
        if (poll(&fd, 1, 0) > 0 && watches_.contains(id)) {
            (*watch.second)();
            ran = true;
        }
    }
    return ran;
}

void VirtualQueue::runUntilIdle()
{
    for (;;) {
        if (!tasks_.empty()) {
            Task task = std::move(tasks_.front());
            tasks_.pop_front();
            task();
            continue;
        }
        if (runOneDue(now_)) continue;
        if (pollWatches()) continue;
        break;
    }
}

void VirtualQueue::advance(double seconds)
{
    const double end = now_ + seconds;
    runUntilIdle();
    while (runOneDue(end))
        runUntilIdle();
    now_ = end;
    runUntilIdle();
}

}  // namespace vireko
