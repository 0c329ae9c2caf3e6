// The state machine that opens and closes the shelf from pointer movement, the hot key and clicks. It holds
// no timers and reads no clock: the owner passes `now` (monotonic seconds) and asks again at `deadline()`.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

namespace vireko {

class HoverMachine {
public:
    // What opened the shelf.
    enum class Reason { hover, hotkey, click };

    struct Phase {
        struct Closed {
            bool operator==(const Closed&) const = default;
        };
        // The pointer rests on the hot zone of `target`; the shelf opens once `dwell` seconds have passed.
        struct Dwelling {
            std::uint32_t target = 0;
            double since = 0;
            double dwell = 0;
            bool operator==(const Dwelling&) const = default;
        };
        // `entered`: the pointer has been inside the shelf (or on its hot zone) since it opened;
        // `outsideSince`: when it was last seen leaving.
        struct Open {
            std::uint32_t target = 0;
            Reason reason = Reason::hover;
            bool entered = false;
            std::optional<double> outsideSince;
            bool operator==(const Open&) const = default;
        };
        // The close animation runs until `until`; the pointer can still catch the shelf.
        struct Closing {
            std::uint32_t target = 0;
            double until = 0;
            bool operator==(const Closing&) const = default;
        };

        std::variant<Closed, Dwelling, Open, Closing> state;

        bool isClosed() const { return std::holds_alternative<Closed>(state); }
        const Dwelling* dwelling() const { return std::get_if<Dwelling>(&state); }
        const Open* open() const { return std::get_if<Open>(&state); }
        const Closing* closing() const { return std::get_if<Closing>(&state); }

        bool operator==(const Phase&) const = default;
    };

    struct Action {
        struct None {
            bool operator==(const None&) const = default;
        };
        struct Open {
            std::uint32_t display;  // the display to open on
            bool operator==(const Open&) const = default;
        };
        struct Close {
            bool operator==(const Close&) const = default;
        };

        std::variant<None, Open, Close> step;

        static Action open(std::uint32_t display) { return Action{Open{display}}; }
        static Action none() { return Action{}; }
        static Action close() { return Action{Close{}}; }
        bool isNone() const { return std::holds_alternative<None>(step); }
        bool isClose() const { return std::holds_alternative<Close>(step); }
        // The display to open on; nothing unless the action opens the shelf.
        std::optional<std::uint32_t> openOn() const
        {
            if (const auto* open = std::get_if<Open>(&step)) return open->display;
            return std::nullopt;
        }
        bool operator==(const Action&) const = default;
    };

    // The shrinking drawer while the close animation runs.
    struct Closing {
        std::uint32_t target = 0;
        double remaining = 0;
        bool operator==(const Closing&) const = default;
    };

    // Where a deadline counts as reached a hair early, so a timer armed for it never misses by rounding.
    static constexpr double epsilon = 0.000001;

    explicit HoverMachine(double grace) : grace_(grace) {}

    const Phase& phase() const { return phase_; }
    double grace() const { return grace_; }

    // The display the shelf is open on; nothing in every other phase, also while closing.
    std::optional<std::uint32_t> openTarget() const;
    // When the machine must be asked again though the pointer did not move.
    std::optional<double> deadline() const;
    std::optional<Closing> closing(double now) const;

    // One pointer observation: `hot` is the display whose hot zone holds the pointer, `dwell` the rest that
    // display asks for, `insideOpen` whether the pointer is inside the open (or shrinking) shelf, and
    // `closeDuration` the length of the close animation (0 closes without a closing phase).
    Action pointer(double now, std::optional<std::uint32_t> hot, double dwell, bool insideOpen,
                   double closeDuration);
    Action hotkey(std::uint32_t target);
    // A click on the peeking cards of `target`.
    Action click(std::uint32_t target);
    // A mouse-down anywhere outside this application.
    Action clickOutside();
    void reset() { phase_ = Phase{}; }

    bool operator==(const HoverMachine&) const = default;

private:
    double grace_;
    Phase phase_;
};

}  // namespace vireko
