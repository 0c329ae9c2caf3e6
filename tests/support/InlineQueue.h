// A work queue that runs what it is given at once, on the caller's thread: a store writer whose saves the
// tests see land the moment they are handed over, each followed by a look the test chooses.
#pragma once

#include "core/queue/WorkQueue.h"

#include <functional>

namespace vireko::test {

class InlineQueue final : public WorkQueue {
public:
    // Called after each task posted has run.
    std::function<void()> afterEach;

    void post(Task task) override
    {
        task();
        if (afterEach) afterEach();
    }
    Id after(double, Task task) override
    {
        post(std::move(task));
        return nextId_++;
    }
    Id every(double, Task) override { return nextId_++; }
    Id whenReadable(int, Task) override { return nextId_++; }
    void cancel(Id) override {}
    double now() const override { return 0; }
    bool isCurrent() const override { return true; }
    bool sync(Task task) override
    {
        task();
        return true;
    }

private:
    Id nextId_ = 1;
};

}  // namespace vireko::test
