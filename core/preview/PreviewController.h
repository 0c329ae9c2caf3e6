// Drives the preview window for the shelf: one item at a time, centred on the shelf's screen and kept there
// when the window resizes itself, zooming out of the item's thumbnail, the shelf's panels lowered for the
// zoom, keys handed back to the shelf, and reports when the state changed and when it has settled.
#pragma once

#include "core/display/ShelfKey.h"
#include "core/preview/PreviewWindow.h"
#include "core/shelf/ShelfPorts.h"

#include <functional>
#include <optional>
#include <vector>

namespace vireko {

struct PreviewItem {
    QUrl url;
    QString title;
};

class PreviewController final : public PreviewPort {
public:
    // The window, panels and scheduler outlive the controller; `compareKey` gives the current compare key
    // (a virtual key code).
    PreviewController(PreviewWindow& window, ShelfPanelStack& panels, Scheduler& scheduler,
                      double motionScale, std::function<int()> compareKey = {});
    ~PreviewController() override;
    PreviewController(const PreviewController&) = delete;
    PreviewController& operator=(const PreviewController&) = delete;

    // After a show or a re-target, when the window starts to close and when it has closed.
    std::function<void()> onChange;
    // Once the window has stayed closed for the settle delay after closing.
    std::function<void()> onSettled;
    // The shelf keys typed while the window has the keyboard.
    std::function<void(ShelfKey)> onKey;

    bool isOpen() const override;
    void close() override;
    void show(const QUrl& file, const QString& title, std::optional<std::uint32_t> display,
              FrameSource source, const QString& thumbPath) override;

    // The window's frame while open; the hover code keeps the drawer open over it.
    std::optional<Rect> panelFrame() const;
    // The thumbnail's frame now, or nothing (then the window opens and closes without the zoom).
    std::optional<Rect> sourceFrame() const;
    const std::optional<PreviewItem>& item() const { return item_; }
    // Seconds the panels stay lowered, and the window closed before it counts as settled.
    double settleDelay() const;
    bool shelfLowered() const { return raise_ != 0; }

    // From the window.
    void windowResized();
    void windowWillClose();
    void windowClosed();
    // True when the key went to the shelf; otherwise the window handles it itself.
    bool windowKey(const KeyDown& event);

private:
    void place(bool tolerant);
    void lowerShelf();
    void cancel(Scheduler::Id& id);

    PreviewWindow& window_;
    ShelfPanelStack& panels_;
    Scheduler& scheduler_;
    double motionScale_;
    std::function<int()> compareKey_;
    std::optional<PreviewItem> item_;
    std::optional<std::uint32_t> display_;
    FrameSource source_;
    QString transitionImage_;
    Scheduler::Id settled_ = 0;
    Scheduler::Id raise_ = 0;
    std::vector<ShelfPanelStack::Panel> lowered_;
};

}  // namespace vireko
