// Decides how a change of display style runs: what shows at rest sinks away first, the new style is applied
// while nothing shows, and it then rises into place. Stale delayed steps are recognised by a generation.
#pragma once

#include "core/model/DisplayStyleChoice.h"

#include <cstdint>
#include <variant>

namespace vireko {

class StyleChange {
public:
    struct Action {
        struct None {
            bool operator==(const None&) const = default;
        };
        // Make what shows at rest sink away; end the leave later with this generation.
        struct Leave {
            std::int64_t generation;
            bool operator==(const Leave&) const = default;
        };
        // Show the style now, rising into place when `arrive`, else simply there.
        struct Apply {
            DisplayStyleChoice style;
            bool arrive;
            std::int64_t generation;
            bool operator==(const Apply&) const = default;
        };

        std::variant<None, Leave, Apply> step;

        static Action leave(std::int64_t generation) { return Action{Leave{generation}}; }
        static Action apply(const DisplayStyleChoice& style, bool arrive, std::int64_t generation)
        {
            return Action{Apply{style, arrive, generation}};
        }
        static Action none() { return Action{}; }
        bool isNone() const { return std::holds_alternative<None>(step); }
        const Leave* leaving() const { return std::get_if<Leave>(&step); }
        const Apply* applying() const { return std::get_if<Apply>(&step); }

        bool operator==(const Action&) const = default;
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
