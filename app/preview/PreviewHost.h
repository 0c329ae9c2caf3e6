// The preview for the shelf model: the window, the controller that drives it and the shelf's panels it
// lowers, wired together.
#pragma once

#include "app/preview/PreviewPanel.h"
#include "core/preview/PreviewController.h"

namespace vireko {

// Until the panel controller owns the shelf's windows: no panel to lower.
class NoPanelStack final : public ShelfPanelStack {
public:
    std::vector<Panel> panels() const override { return {}; }
    void lower(Panel) override {}
    void restore(Panel) override {}
};

class PreviewHost {
public:
    // The scheduler outlives the host; without a panel stack the shelf is never lowered.
    PreviewHost(Scheduler& scheduler, double motionScale, std::function<int()> compareKey,
                PreviewContent::Opener opener, PreviewPanel::ScreenFor screenFor = {},
                ShelfPanelStack* panels = nullptr);

    PreviewController& controller() { return controller_; }
    PreviewPanel& panel() { return panel_; }

private:
    NoPanelStack noPanels_;
    PreviewPanel panel_;
    PreviewController controller_;
};

}  // namespace vireko
