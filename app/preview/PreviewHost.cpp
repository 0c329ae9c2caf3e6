/*
 * Builds the window before the controller that drives it, then routes the window's events back to
 * that controller through callbacks capturing this host.
 */
#include "app/preview/PreviewHost.h"

namespace vireko {

PreviewHost::PreviewHost(Scheduler& scheduler, double motionScale, std::function<int()> compareKey,
                         PreviewContent::Opener opener, PreviewPanel::ScreenFor screenFor,
                         ShelfPanelStack* panels)
    : panel_(std::move(screenFor), std::move(opener)),
      controller_(panel_, panels_, scheduler, motionScale, std::move(compareKey))
{
    panels_.target = panels;
    panel_.onResized = [this] { controller_.windowResized(); };
    panel_.onWillClose = [this] { controller_.windowWillClose(); };
    panel_.onClosed = [this] { controller_.windowClosed(); };
    panel_.onKey = [this](const KeyDown& key) { return controller_.windowKey(key); };
    // Asked only when the user closes the window, so the zoom heads for the source frame as the
    // controller reports it then.
    panel_.closeTarget = [this] { return controller_.sourceFrame(); };
}

}  // namespace vireko
