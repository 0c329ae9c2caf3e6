#include "core/display/ActiveDisplay.h"

namespace vireko::ActiveDisplay {

namespace {

// The smallest window that counts as one the user works in.
constexpr double minimumSide = 80;

double overlapArea(const Rect& a, const Rect& b)
{
    const Rect i = a.intersection(b);
    return i.isNull() ? 0 : i.width() * i.height();
}

}  // namespace

std::optional<std::uint32_t> pick(const QList<Window>& windows, std::optional<std::int32_t> frontPID,
                                  const Displays& displays, std::optional<std::uint32_t> previous)
{
    std::optional<std::uint32_t> result;
    if (previous && displays.contains(*previous)) result = previous;
    if (!frontPID) return result;
    for (const Window& w : windows) {
        if (w.pid != *frontPID || w.layer != 0 || !(w.alpha > 0)) continue;
        if (w.bounds.width() < minimumSide || w.bounds.height() < minimumSide) continue;
        std::optional<std::uint32_t> best;
        double bestArea = 0;
        for (const auto& [display, bounds] : displays) {
            const double area = overlapArea(w.bounds, bounds);
            if (area > bestArea) {
                best = display;
                bestArea = area;
            }
        }
        // A window on no display says nothing; the next one behind it may.
        if (best) return best;
    }
    return result;
}

Hit hit(Point point, const QList<Window>& windows, const Displays& displays)
{
    for (const Window& w : windows) {
        if (w.alpha > 0 && w.bounds.contains(point)) return w.layer == 0 ? Hit::window() : Hit::other();
    }
    for (const auto& [display, bounds] : displays) {
        if (bounds.contains(point)) return Hit::desktop(display);
    }
    return Hit::other();
}

void Tracker::click(const Hit& hit, std::optional<std::int32_t> frontPID,
                    std::optional<std::int32_t> finderPID)
{
    switch (hit.kind) {
        case Hit::Kind::desktop: {
            Pin pin{hit.display, {}};
            if (frontPID) pin.pids.insert(*frontPID);
            if (finderPID) pin.pids.insert(*finderPID);
            pin_ = pin;
            break;
        }
        case Hit::Kind::window:
            pin_.reset();
            break;
        case Hit::Kind::other:
            break;
    }
}

bool Tracker::update(const QList<Window>& windows, std::optional<std::int32_t> frontPID,
                     std::optional<std::int32_t> finderPID, const Displays& displays)
{
    const std::optional<std::uint32_t> old = active_;
    if (pin_ && frontPID && pin_->pids.contains(*frontPID) && displays.contains(pin_->display)) {
        // Once the file manager is in front only it keeps the pin, so going back to any other application
        // drops it.
        if (finderPID && *frontPID == *finderPID) pin_->pids = {*finderPID};
        active_ = pin_->display;
    } else {
        pin_.reset();
        active_ = pick(windows, frontPID, displays, old);
    }
    return active_ != old;
}

std::optional<std::uint32_t> shown(std::optional<std::uint32_t> active, std::optional<std::uint32_t> current,
                                   bool busy, const std::set<std::uint32_t>& displays,
                                   std::optional<std::uint32_t> fallback)
{
    const auto present = [&](std::optional<std::uint32_t> d) { return d && displays.contains(*d); };
    if (present(current) && busy) return current;
    if (present(active)) return active;
    if (present(current)) return current;
    if (present(fallback)) return fallback;
    if (displays.empty()) return std::nullopt;
    return *displays.begin();
}

}  // namespace vireko::ActiveDisplay
