// How long the drawer content of the displays stays built after the shelf closed: kept while a shelf is open
// and for a keep time after, torn down once that time passed without use. The caller owns the timer.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <variant>

namespace vireko {

class DrawerLife {
public:
    // What the owner of the timer does next.
    struct Check {
        // Nothing to time: no content is built, or a shelf is open.
        struct Idle {
            bool operator==(const Idle&) const = default;
        };
        // Ask again at `until`.
        struct Wait {
            double until;
            bool operator==(const Wait&) const = default;
        };
        // The content was torn down.
        struct Cool {
            bool operator==(const Cool&) const = default;
        };

        std::variant<Idle, Wait, Cool> step;

        static Check wait(double until) { return Check{Wait{until}}; }
        static Check idle() { return Check{}; }
        static Check cool() { return Check{Cool{}}; }
        bool isIdle() const { return std::holds_alternative<Idle>(step); }
        bool isCool() const { return std::holds_alternative<Cool>(step); }
        // When to ask again; nothing unless waiting.
        std::optional<double> until() const
        {
            if (const auto* wait = std::get_if<Wait>(&step)) return wait->until;
            return std::nullopt;
        }
        bool operator==(const Check&) const = default;
    };

    explicit DrawerLife(double keep) : keep_(keep) {}

    double keep() const { return keep_; }
    // The displays whose drawer content is built.
    const std::set<std::uint32_t>& displays() const { return displays_; }
    // When the built content may be torn down; none while a shelf is open or nothing is built.
    std::optional<double> coolAt() const { return coolAt_; }
    bool built() const { return !displays_.empty(); }

    // The display's content is (being) built; true when it was not built before.
    bool warm(double now, bool open, std::uint32_t display);
    void closed(double now);
    Check check(double now, bool busy);

    bool operator==(const DrawerLife&) const = default;

private:
    double keep_;
    std::set<std::uint32_t> displays_;
    std::optional<double> coolAt_;
};

}  // namespace vireko
