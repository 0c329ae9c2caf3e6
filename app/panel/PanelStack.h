// The stacking of the shelf's panels among our own windows: while the preview or the compare viewer shows,
// every panel that comes to the front goes directly below the lowest of them instead of over everything;
// the preview's zoom lowers the panels and keeps them down until it restores them.
#pragma once

#include "app/panel/NotchPanel.h"
#include "core/preview/PreviewWindow.h"

#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace vireko {

class PanelStack final : public ShelfPanelStack {
public:
    using Panels = std::map<std::uint32_t, std::unique_ptr<NotchPanel>>;
    // Without an X connection (offscreen, Wayland) the panels are raised by Qt and never restacked.
    PanelStack(const Panels& panels, XcbConnection* x);

    // Our windows that stay above the shelf while they show: the X windows of those on screen now.
    std::vector<std::function<std::vector<xcb_window_t>()>> covers;
    // A panel's X window; replaceable for tests.
    std::function<xcb_window_t(const NotchPanel&)> windowOf;
    // The X windows of the widgets that are on screen.
    static std::vector<xcb_window_t> shown(const std::vector<const QWidget*>& widgets);

    // ShelfPanelStack: the panels on screen, by display.
    std::vector<Panel> panels() const override;
    void lower(Panel panel) override;
    void restore(Panel panel) override;

    // Shows the panel at the top of the shelf's level: over every other window, but below the windows
    // that cover the shelf; a lowered panel is only shown and kept below them.
    void orderFront(NotchPanel& panel);
    bool isLowered(Panel panel) const { return lowered_.contains(panel); }
    // From now on, whenever the window manager restacks its windows, the panels on screen come to the
    // front again.
    void followRestacks();

private:
    // The X windows of the covers on screen now.
    std::vector<xcb_window_t> coverWindows() const;

    const Panels& panels_;
    XcbConnection* x_;
    std::set<Panel> lowered_;
    XcbConnection::Subscription restacks_;
};

}  // namespace vireko
