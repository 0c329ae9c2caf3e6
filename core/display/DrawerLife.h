// How long the drawer content of the displays stays built after the shelf closed: kept while a shelf is open
// and for a keep time after, torn down once that time passed without use. The caller owns the timer.
#pragma once

#include <cstdint>
#include <optional>
#include <set>

namespace vireko {

class DrawerLife {
public:
    // What the owner of the timer does next.
    struct Check {
        enum class Kind { wait, idle, cool };
        Kind kind = Kind::idle;
        double until = 0;  // only for `wait`: ask again then

        static Check wait(double until) { return Check{Kind::wait, until}; }
        static Check idle() { return Check{}; }
        static Check cool() { return Check{Kind::cool, 0}; }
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
