// Panels placed below the preview and compare windows with sibling stacking on our own X connection.
#include "app/panel/PanelStack.h"

#include "app/platform/RootEvents.h"
#include "app/platform/WindowStacking.h"

namespace vireko {

// Keeps a reference to the owner's map, not a copy: panels added or removed later are seen at the
// next call, and the map must outlive this object.
PanelStack::PanelStack(const Panels& panels, XcbConnection* x) : panels_(panels), x_(x)
{
    windowOf = [](const NotchPanel& panel) { return panel.xWindow(); };
}

std::vector<xcb_window_t> PanelStack::shown(const std::vector<const QWidget*>& widgets)
{
    std::vector<xcb_window_t> windows;
    // The created flag is tested before winId(), because winId() makes a native window for a
    // widget that has none yet.
    for (const QWidget* w : widgets)
        if (w && w->isVisible() && w->testAttribute(Qt::WA_WState_Created)) windows.push_back(xcb_window_t(w->winId()));
    return windows;
}

std::vector<ShelfPanelStack::Panel> PanelStack::panels() const
{
    std::vector<Panel> shown;
    for (const auto& [id, panel] : panels_)
        if (panel->isVisible()) shown.push_back(id);
    return shown;
}

std::vector<xcb_window_t> PanelStack::coverWindows() const
{
    std::vector<xcb_window_t> windows;
    for (const auto& cover : covers)
        if (cover)
            for (xcb_window_t w : cover())
                if (w != XCB_NONE) windows.push_back(w);
    return windows;
}

void PanelStack::lower(Panel id)
{
    const auto found = panels_.find(std::uint32_t(id));
    if (found == panels_.end()) return;
    // Recorded before the visibility check, so a panel hidden now is still held down when
    // orderFront() shows it later. An id without a panel is not recorded.
    lowered_.insert(id);
    NotchPanel& panel = *found->second;
    const xcb_window_t window = x_ ? windowOf(panel) : XCB_NONE;
    if (!window || !panel.isVisible()) return;
    // The cover that is about to zoom in is often not mapped yet; it comes up on top by itself.
    const std::vector<xcb_window_t> covering = coverWindows();
    if (!covering.empty()) WindowStacking::place(*x_, window, WindowStacking::lowest(*x_, covering), false);
}

void PanelStack::restore(Panel id)
{
    // Erased before orderFront(), which reads the set: with the id still in it and no cover
    // showing, the panel would be shown but not raised.
    lowered_.erase(id);
    const auto found = panels_.find(std::uint32_t(id));
    if (found == panels_.end() || !found->second->isVisible()) return;
    orderFront(*found->second);
}

void PanelStack::orderFront(NotchPanel& panel)
{
    const bool lowered = lowered_.contains(panel.display());
    panel.show();
    const xcb_window_t window = x_ ? windowOf(panel) : XCB_NONE;
    if (!window) {
        if (!lowered) panel.raise();
        return;
    }
    const std::vector<xcb_window_t> covering = coverWindows();
    // Covers are tested first: lowered or not, the panel goes under them, and the lowered mark
    // matters only when none shows.
    if (!covering.empty()) {
        WindowStacking::place(*x_, window, WindowStacking::lowest(*x_, covering), false);
    } else if (!lowered) {
        // A lowered panel stays where the zoom put it until it is restored.
        WindowStacking::raise(*x_, window);
    }
}

void PanelStack::followRestacks()
{
    // One subscription is enough, so a second call does nothing while the first is active.
    if (!x_ || restacks_.active()) return;
    // The server sends the root's property changes only to clients that selected them, so without
    // this mask the handler below would stay silent.
    RootEvents::add(*x_, XCB_EVENT_MASK_PROPERTY_CHANGE);
    const xcb_atom_t stacking = x_->atom("_NET_CLIENT_LIST_STACKING");
    restacks_ = x_->subscribe(
        XCB_PROPERTY_NOTIFY,
        [this, stacking](const xcb_generic_event_t& e) {
            if (reinterpret_cast<const xcb_property_notify_event_t&>(e).atom != stacking) return;
            for (const auto& [id, panel] : panels_)
                if (panel->isVisible()) orderFront(*panel);
        },
        x_->root());
}

}  // namespace vireko
