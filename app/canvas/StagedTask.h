// Staged work with pauses: a list of steps, each an action followed by a pause that the motion scale
// lengthens, run on single-shot timers. Starting again or cancelling bumps a generation token, so a
// pending pause answers "cancelled" at once and nothing of the old run happens any more.
#pragma once

#include "app/canvas/Timeline.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vireko {

class StagedTask {
public:
    struct Step {
        // May be empty (a plain wait).
        std::function<void()> action;
        // Seconds before the next step, unscaled: the pause applies the motion scale.
        double pause = 0;
    };

    explicit StagedTask(Timeline& timeline) : timeline_(timeline) {}
    ~StagedTask();
    StagedTask(const StagedTask&) = delete;
    StagedTask& operator=(const StagedTask&) = delete;

    // Cancels a running run (its `cancelled` runs first), then runs the steps; the first action runs now.
    // `finished` runs after the last pause, `cancelled` when a pause was cut short.
    void start(std::vector<Step> steps, std::function<void()> finished = {}, std::function<void()> cancelled = {});
    // Stops the run; a pending pause answers false at once, which runs `cancelled`.
    void cancel();
    bool isRunning() const { return running_; }
    std::uint64_t generation() const { return generation_; }

private:
    void runFrom(std::size_t index, std::uint64_t generation);

    Timeline& timeline_;
    std::vector<Step> steps_;
    std::function<void()> finished_;
    std::function<void()> cancelled_;
    Timeline::Id timer_ = 0;
    std::uint64_t generation_ = 0;
    bool running_ = false;
};

}  // namespace vireko
