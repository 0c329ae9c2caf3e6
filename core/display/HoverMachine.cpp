#include "core/display/HoverMachine.h"

namespace vireko {

namespace {

bool reached(double now, double t)
{
    return now >= t - HoverMachine::epsilon;
}

}  // namespace

std::optional<std::uint32_t> HoverMachine::openTarget() const
{
    if (const auto* open = phase_.open()) return open->target;
    return std::nullopt;
}

std::optional<double> HoverMachine::deadline() const
{
    if (const auto* dwelling = phase_.dwelling()) return dwelling->since + dwelling->dwell;
    if (const auto* open = phase_.open(); open && open->outsideSince) return *open->outsideSince + grace_;
    return std::nullopt;
}

std::optional<HoverMachine::Closing> HoverMachine::closing(double now) const
{
    if (const auto* closing = phase_.closing(); closing && closing->until > now) {
        return Closing{closing->target, closing->until - now};
    }
    return std::nullopt;
}

HoverMachine::Action HoverMachine::pointer(double now, std::optional<std::uint32_t> hot, double dwell,
                                           bool insideOpen, double closeDuration)
{
    if (phase_.isClosed()) {
        if (!hot) return Action::none();
        phase_.state = Phase::Dwelling{*hot, now, dwell};
        // No dwell at all: the same observation opens at once.
        if (dwell <= 0) return pointer(now, hot, dwell, insideOpen, closeDuration);
        return Action::none();
    }

    if (const auto* dwelling = phase_.dwelling()) {
        if (!hot) {
            phase_.state = Phase::Closed{};
            return Action::none();
        }
        if (*hot != dwelling->target) {
            phase_.state = Phase::Dwelling{*hot, now, dwell};
            return Action::none();
        }
        if (reached(now, dwelling->since + dwelling->dwell)) {
            const std::uint32_t target = dwelling->target;
            phase_.state = Phase::Open{target, Reason::hover, true, std::nullopt};
            return Action::open(target);
        }
        return Action::none();
    }

    if (auto* open = std::get_if<Phase::Open>(&phase_.state)) {
        if (insideOpen || hot == open->target) {
            open->entered = true;
            open->outsideSince.reset();
            return Action::none();
        }
        // Opened by the hot key or a click: it stays until the pointer has once been inside.
        if (open->reason != Reason::hover && !open->entered) return Action::none();
        if (!open->outsideSince) {
            open->outsideSince = now;
            return Action::none();
        }
        if (reached(now, *open->outsideSince + grace_)) {
            if (closeDuration > 0) {
                phase_.state = Phase::Closing{open->target, now + closeDuration};
            } else {
                phase_.state = Phase::Closed{};
            }
            return Action::close();
        }
        return Action::none();
    }

    const Phase::Closing closing = *phase_.closing();
    if (closing.until > now && (insideOpen || hot == closing.target)) {
        phase_.state = Phase::Open{closing.target, Reason::hover, true, std::nullopt};
        return Action::open(closing.target);
    }
    if (now < closing.until && !hot) return Action::none();
    // The animation ran out, or the pointer is on another display's hot zone: start over from closed.
    phase_.state = Phase::Closed{};
    return pointer(now, hot, dwell, false, 0);
}

HoverMachine::Action HoverMachine::hotkey(std::uint32_t target)
{
    if (phase_.open()) {
        phase_.state = Phase::Closed{};
        return Action::close();
    }
    phase_.state = Phase::Open{target, Reason::hotkey, false, std::nullopt};
    return Action::open(target);
}

HoverMachine::Action HoverMachine::click(std::uint32_t target)
{
    if (const auto* open = phase_.open(); open && open->target == target) return Action::none();
    phase_.state = Phase::Open{target, Reason::click, false, std::nullopt};
    return Action::open(target);
}

HoverMachine::Action HoverMachine::clickOutside()
{
    if (!phase_.open()) return Action::none();
    phase_.state = Phase::Closed{};
    return Action::close();
}

}  // namespace vireko
