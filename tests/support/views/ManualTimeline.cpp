/*
 * Keeps pending actions ordered by due time, then id, and moves the clock only when advanced, so
 * the caller decides when they run.
 */
#include "tests/support/views/ManualTimeline.h"

#include <algorithm>
#include <cmath>

namespace vireko {

Timeline::Id ManualTimeline::after(double seconds, std::function<void()> action)
{
    const Id id = next_++;
    // A negative or non-finite delay counts as zero.
    queue_.emplace(Key{now_ + (std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0), id}, std::move(action));
    return id;
}

void ManualTimeline::cancel(Id id)
{
    for (auto it = queue_.begin(); it != queue_.end(); ++it)
        if (it->first.id == id) {
            queue_.erase(it);
            return;
        }
}

void ManualTimeline::advance(double seconds)
{
    advanceTo(now_ + std::max(seconds, 0.0));
}

void ManualTimeline::advanceTo(double time)
{
    while (!queue_.empty() && queue_.begin()->first.at <= time) {
        // Taking the entry out before running it lets the action add or cancel others; one it adds
        // within `time` still runs in this call.
        auto node = queue_.extract(queue_.begin());
        now_ = std::max(now_, node.key().at);
        node.mapped()();
    }
    now_ = std::max(now_, time);
}

}  // namespace vireko
