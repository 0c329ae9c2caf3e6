// The countdown of the undo window, which stands still while paused, and the gate that tells a tap from a
// drag.
#pragma once

#include <optional>

namespace vireko {

class UndoClock {
public:
    // Times are monotonic seconds.
    UndoClock(double window, double now, bool paused);

    double window() const { return window_; }
    bool isPaused() const { return !runningSince_.has_value(); }
    // Pausing a paused clock or resuming a running one changes nothing.
    void setPaused(bool paused, double now);
    // The window less every running stretch so far; never below 0.
    double remaining(double now) const;

    bool operator==(const UndoClock&) const = default;

private:
    double window_;
    double used_ = 0;
    std::optional<double> runningSince_;
};

// Whether the current press on the shelf may still act as a tap.
class PressGate {
public:
    bool allowsTap() const { return allowsTap_; }
    void pressBegan() { allowsTap_ = true; }
    void dragged() { allowsTap_ = false; }

private:
    bool allowsTap_ = true;
};

}  // namespace vireko
