// Which display the user works on: the frontmost application's windows, a click on the bare desktop that pins
// the shelf to its display, and the display that finally shows the shelf. Pure rules; the caller gathers the
// window list (front to back) and display bounds, all in one coordinate space.
#pragma once

#include "core/display/Geometry.h"

#include <QList>
#include <cstdint>
#include <map>
#include <optional>
#include <set>

namespace vireko::ActiveDisplay {

// Display bounds keyed by display number; the map's order (ascending numbers) breaks ties.
using Displays = std::map<std::uint32_t, Rect>;

struct Window {
    std::int32_t pid = 0;  // the owner's process
    int layer = 0;         // 0 for ordinary application windows
    double alpha = 1;      // 0 means invisible
    Rect bounds;
    bool operator==(const Window&) const = default;
};

// What lies under a point.
struct Hit {
    enum class Kind { desktop, window, other };
    Kind kind = Kind::other;
    std::uint32_t display = 0;  // only for `desktop`

    static Hit desktop(std::uint32_t display) { return Hit{Kind::desktop, display}; }
    static Hit window() { return Hit{Kind::window, 0}; }
    static Hit other() { return Hit{Kind::other, 0}; }
    bool operator==(const Hit&) const = default;
};

// The display holding most of the frontmost application's front-most real window (at least 80 x 80, visible,
// ordinary layer); else `previous` while it still exists.
std::optional<std::uint32_t> pick(const QList<Window>& windows, std::optional<std::int32_t> frontPID,
                                  const Displays& displays, std::optional<std::uint32_t> previous);
Hit hit(Point point, const QList<Window>& windows, const Displays& displays);

// Remembers the active display; a click on the bare desktop pins it while the application that was in front
// (or the file manager, `finderPID`, which owns the desktop) stays in front.
class Tracker {
public:
    struct Pin {
        std::uint32_t display = 0;
        std::set<std::int32_t> pids;
        bool operator==(const Pin&) const = default;
    };

    std::optional<std::uint32_t> active() const { return active_; }

    // Changes only the pin; the next update applies it.
    void click(const Hit& hit, std::optional<std::int32_t> frontPID, std::optional<std::int32_t> finderPID);
    // True when the active display changed (a change between none and some counts).
    bool update(const QList<Window>& windows, std::optional<std::int32_t> frontPID,
                std::optional<std::int32_t> finderPID, const Displays& displays);

    bool operator==(const Tracker&) const = default;

private:
    std::optional<std::uint32_t> active_;
    std::optional<Pin> pin_;
};

// The display that should show the shelf: a busy shelf never moves, else the active display, the current one,
// the fallback, or the lowest-numbered display with a panel.
std::optional<std::uint32_t> shown(std::optional<std::uint32_t> active, std::optional<std::uint32_t> current,
                                   bool busy, const std::set<std::uint32_t>& displays,
                                   std::optional<std::uint32_t> fallback);

}  // namespace vireko::ActiveDisplay
