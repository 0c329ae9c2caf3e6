// The current desktop's property changes on the root window.
#include "app/platform/DesktopWatcher.h"

#include "app/platform/Ewmh.h"
#include "app/platform/RootEvents.h"

namespace vireko {

DesktopWatcher::DesktopWatcher(XcbConnection* x) : x_(x) {}

DesktopWatcher::~DesktopWatcher() = default;

std::optional<std::uint32_t> DesktopWatcher::currentDesktop() const
{
    const std::vector<std::uint32_t> values =
        Ewmh(*x_).cardinals(x_->root(), "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL);
    return values.empty() ? std::nullopt : std::optional(values.front());
}

void DesktopWatcher::start(std::function<void()> onChange)
{
    onChange_ = std::move(onChange);
    if (!x_ || property_.active()) return;
    RootEvents::add(*x_, XCB_EVENT_MASK_PROPERTY_CHANGE);
    const xcb_atom_t current = x_->atom("_NET_CURRENT_DESKTOP");
    desktop_ = currentDesktop();
    property_ = x_->subscribe(
        XCB_PROPERTY_NOTIFY,
        [this, current](const xcb_generic_event_t& e) {
            if (reinterpret_cast<const xcb_property_notify_event_t&>(e).atom != current) return;
            // The window manager may write the same desktop again: only a change of it counts.
            const std::optional<std::uint32_t> now = currentDesktop();
            if (now == desktop_) return;
            desktop_ = now;
            if (onChange_) onChange_();
        },
        x_->root());
}

}  // namespace vireko
