// The preview for the shelf model: the window, the controller that drives it and the shelf's panels it
// lowers, wired together.
#pragma once

#include "app/preview/PreviewPanel.h"
#include "core/preview/PreviewController.h"

namespace vireko {

// The shelf's panels, handed over once the panel controller has made them; until then (and after it is
// gone) there is no panel to lower.
class PanelStackSlot final : public ShelfPanelStack {
public:
    ShelfPanelStack* target = nullptr;
    std::vector<Panel> panels() const override { return target ? target->panels() : std::vector<Panel>{}; }
    void lower(Panel panel) override
    {
        if (target) target->lower(panel);
    }
    void restore(Panel panel) override
    {
        if (target) target->restore(panel);
    }
};

class PreviewHost {
public:
    // The scheduler outlives the host; without a panel stack the shelf is never lowered.
    PreviewHost(Scheduler& scheduler, double motionScale, std::function<int()> compareKey,
                PreviewContent::Opener opener, PreviewPanel::ScreenFor screenFor = {},
                ShelfPanelStack* panels = nullptr);

    PreviewController& controller() { return controller_; }
    // The panels the zoom lowers; none: nothing is lowered.
    void setPanels(ShelfPanelStack* panels) { panels_.target = panels; }
    PreviewPanel& panel() { return panel_; }

private:
    PanelStackSlot panels_;
    PreviewPanel panel_;
    PreviewController controller_;
};

}  // namespace vireko
