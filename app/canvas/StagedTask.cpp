/*
 * Walks a list of actions on single-shot timers, with the generation counter deciding whether a
 * callback still belongs to the current run. start() ends the old run and enters runFrom(), which
 * loops through steps without a pause and otherwise returns, to be resumed by its timer at the
 * next index.
 */
#include "app/canvas/StagedTask.h"

#include "core/motion/Motion.h"

namespace vireko {

StagedTask::~StagedTask()
{
    // Nothing of a run may outlive its owner; its cancel action belongs to the owner's teardown too.
    ++generation_;
    if (timer_) timeline_.cancel(timer_);
}

void StagedTask::start(std::vector<Step> steps, std::function<void()> finished, std::function<void()> cancelled)
{
    cancel();
    steps_ = std::move(steps);
    finished_ = std::move(finished);
    cancelled_ = std::move(cancelled);
    running_ = true;
    runFrom(0, ++generation_);
}

void StagedTask::cancel()
{
    ++generation_;
    if (timer_) timeline_.cancel(timer_);
    timer_ = 0;
    if (!running_) return;
    running_ = false;
    // The callbacks are moved out and the state cleared first, so a callback that calls start()
    // finds an idle task.
    auto cancelled = std::move(cancelled_);
    finished_ = {};
    cancelled_ = {};
    if (cancelled) cancelled();
}

void StagedTask::runFrom(std::size_t index, std::uint64_t generation)
{
    while (index < steps_.size()) {
        const Step& step = steps_[index];
        if (step.action) {
            // Copied because an action that calls start() replaces steps_, which would destroy the
            // function while it runs.
            auto action = step.action;
            action();
            // The action started another run or cancelled this one.
            if (generation != generation_) return;
        }
        const double pause = static_cast<double>(Motion::pauseNanoseconds(steps_[index].pause)) / 1e9;
        ++index;
        if (pause > 0) {
            timer_ = timeline_.after(pause, [this, index, generation] {
                if (generation != generation_) return;
                timer_ = 0;
                runFrom(index, generation);
            });
            return;
        }
    }
    running_ = false;
    auto finished = std::move(finished_);
    finished_ = {};
    cancelled_ = {};
    if (finished) finished();
}

}  // namespace vireko
