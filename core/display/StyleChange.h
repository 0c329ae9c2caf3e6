// Decides how a change of display style runs: what shows at rest sinks away first, the new style is applied
// while nothing shows, and it then rises into place. Stale delayed steps are recognised by a generation.
#pragma once

#include "core/model/DisplayStyleChoice.h"

#include <cstdint>

namespace vireko {

class StyleChange {
public:
    class Action {
    public:
        enum class Kind { leave, apply, none };

        // Make what shows at rest sink away; end the leave later with this generation.
        static Action leave(std::int64_t generation)
        {
            return Action(Kind::leave, DisplayStyleChoice::notch(), false, generation);
        }
        // Show the style now, rising into place when `arrive`, else simply there.
        static Action apply(const DisplayStyleChoice& style, bool arrive, std::int64_t generation)
        {
            return Action(Kind::apply, style, arrive, generation);
        }
        static Action none() { return Action(Kind::none, DisplayStyleChoice::notch(), false, 0); }

        Kind kind() const { return kind_; }
        const DisplayStyleChoice& style() const { return style_; }
        bool arrive() const { return arrive_; }
        std::int64_t generation() const { return generation_; }

        bool operator==(const Action&) const = default;

    private:
        Action(Kind kind, const DisplayStyleChoice& style, bool arrive, std::int64_t generation)
            : kind_(kind), style_(style), arrive_(arrive), generation_(generation)
        {
        }
        Kind kind_;
        DisplayStyleChoice style_;
        bool arrive_;
        std::int64_t generation_;
    };

    explicit StyleChange(const DisplayStyleChoice& style) : applied_(style), target_(style) {}

    // The style the panels show now; during a change it lags behind the target.
    const DisplayStyleChoice& applied() const { return applied_; }
    // The style last asked for.
    const DisplayStyleChoice& target() const { return target_; }
    bool isLeaving() const { return isLeaving_; }
    std::int64_t generation() const { return generation_; }

    // `showsAtRest`: something visible at rest would have to sink away first; `animate`: the change may be
    // animated (no drawer is open).
    Action request(const DisplayStyleChoice& choice, bool showsAtRest, bool animate);
    // The leave started with `generation` has finished; stale generations do nothing.
    Action leaveEnded(std::int64_t generation);
    // Finishes any change at once, without animation.
    Action settle();
    // Whether an arriving style is followed by one highlight pulse.
    static bool pulses(bool quiet, bool reduceMotion) { return !quiet && !reduceMotion; }

    bool operator==(const StyleChange&) const = default;

private:
    DisplayStyleChoice applied_;
    DisplayStyleChoice target_;
    bool isLeaving_ = false;
    std::int64_t generation_ = 0;
};

}  // namespace vireko
