// Decides which anchor's tip shows, whether it comes up after the normal or the short delay, and when a
// dismissed tip stays away. It reads no clock and owns no timer: its owner passes the time (monotonic
// seconds) and arms its own timer from rest(now).
#pragma once

#include <optional>

namespace vireko {

template <typename Anchor>
class TipTimer {
public:
    class Phase {
    public:
        enum class Kind { showing, warm, held, idle };

        // The anchor's tip is on screen.
        static Phase showing(const Anchor& anchor) { return Phase(Kind::showing, anchor, 0); }
        // A tip went away a moment ago; until then a new one comes up after the quick delay.
        static Phase warm(double until) { return Phase(Kind::warm, std::nullopt, until); }
        // The anchor's tip was dismissed and stays away while the pointer stays on it.
        static Phase held(const Anchor& anchor) { return Phase(Kind::held, anchor, 0); }
        static Phase idle() { return Phase(Kind::idle, std::nullopt, 0); }

        Kind kind() const { return kind_; }
        const std::optional<Anchor>& anchor() const { return anchor_; }
        double until() const { return until_; }
        bool operator==(const Phase&) const = default;

    private:
        Phase(Kind kind, std::optional<Anchor> anchor, double until)
            : kind_(kind), anchor_(std::move(anchor)), until_(until)
        {
        }
        Kind kind_;
        std::optional<Anchor> anchor_;
        double until_;
    };

    // The durations are kept as given.
    TipTimer(double delay, double quickDelay, double warmFor)
        : delay_(delay), quickDelay_(quickDelay), warmFor_(warmFor)
    {
    }

    double delay() const { return delay_; }
    double quickDelay() const { return quickDelay_; }
    double warmFor() const { return warmFor_; }
    const Phase& phase() const { return phase_; }

    // The anchor whose tip is showing.
    std::optional<Anchor> shown() const
    {
        return phase_.kind() == Phase::Kind::showing ? phase_.anchor() : std::nullopt;
    }
    // The anchor whose tip is showing or held.
    std::optional<Anchor> current() const { return phase_.anchor(); }

    // How long the pointer must have rested since its last move before a tip may come up at `now`.
    double rest(double now) const
    {
        switch (phase_.kind()) {
            case Phase::Kind::showing:
                return quickDelay_;
            case Phase::Kind::warm:
                return phase_.until() > now ? quickDelay_ : delay_;
            case Phase::Kind::held:
            case Phase::Kind::idle:
                break;
        }
        return delay_;
    }

    // Lets a warm phase run out.
    void tick(double now)
    {
        if (phase_.kind() == Phase::Kind::warm && now >= phase_.until()) phase_ = Phase::idle();
    }

    // The pointer moved; `stillOn`: it is still over the anchor of current().
    void moved(bool stillOn, double now)
    {
        tick(now);
        if (stillOn) return;
        if (phase_.kind() == Phase::Kind::showing)
            phase_ = Phase::warm(now + warmFor_);
        else if (phase_.kind() == Phase::Kind::held)
            phase_ = Phase::idle();
    }

    // The pointer has rested long enough over the anchor (none: over no anchor).
    void rested(const std::optional<Anchor>& on, double now)
    {
        tick(now);
        if (!on || current() == on) return;
        phase_ = Phase::showing(*on);
    }

    // The user dismissed tips (a key, a click or a scroll) with the pointer over the anchor (none: over no
    // anchor that wants a tip).
    void dismiss(const std::optional<Anchor>& on)
    {
        if (phase_.kind() == Phase::Kind::showing) {
            phase_ = Phase::held(*phase_.anchor());
        } else if (on) {
            phase_ = Phase::held(*on);
        } else if (phase_.kind() == Phase::Kind::warm) {
            phase_ = Phase::idle();
        }
    }

    void reset() { phase_ = Phase::idle(); }

    bool operator==(const TipTimer&) const = default;

private:
    double delay_;
    double quickDelay_;
    double warmFor_;
    Phase phase_ = Phase::idle();
};

}  // namespace vireko
