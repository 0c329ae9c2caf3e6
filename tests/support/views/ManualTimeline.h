// A timeline that stands still until the tests or the pictures advance it by hand.
#pragma once

#include "app/canvas/Timeline.h"

#include <map>

namespace vireko {

// Time stands still until advanced; due actions run in the order of their times (then of their making).
class ManualTimeline final : public Timeline {
public:
    explicit ManualTimeline(double start = 0) : now_(start) {}
    double now() const override { return now_; }
    Id after(double seconds, std::function<void()> action) override;
    void cancel(Id id) override;

    // Moves the clock forward, running every action that falls due on the way at its own time.
    void advance(double seconds);
    void advanceTo(double time);
    int pending() const { return static_cast<int>(queue_.size()); }

private:
    struct Key {
        double at;
        Id id;
        bool operator<(const Key& o) const { return at != o.at ? at < o.at : id < o.id; }
    };
    double now_;
    std::map<Key, std::function<void()>> queue_;
    Id next_ = 1;
};

}  // namespace vireko
