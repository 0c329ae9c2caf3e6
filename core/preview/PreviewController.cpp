// The preview controller's show, close, placement, lowering of the shelf's panels, settle check and keys.
#include "core/preview/PreviewController.h"

#include "core/motion/Motion.h"
#include "core/preview/PreviewPlacement.h"

namespace vireko {

PreviewController::PreviewController(PreviewWindow& window, ShelfPanelStack& panels, Scheduler& scheduler,
                                     double motionScale, std::function<int()> compareKey)
    : window_(window),
      panels_(panels),
      scheduler_(scheduler),
      motionScale_(motionScale),
      compareKey_(std::move(compareKey))
{
}

PreviewController::~PreviewController()
{
    cancel(settled_);
    // Panels lowered for a zoom never stay below: their pending restore would die with us.
    if (raise_) {
        scheduler_.cancel(raise_);
        raise_ = 0;
        for (ShelfPanelStack::Panel panel : lowered_)
            panels_.restore(panel);
    }
}

double PreviewController::settleDelay() const
{
    return Motion::previewDelay * motionScale_;
}

bool PreviewController::isOpen() const
{
    return item_.has_value() && window_.isVisible();
}

std::optional<Rect> PreviewController::panelFrame() const
{
    if (!isOpen()) return std::nullopt;
    return window_.frame();
}

std::optional<Rect> PreviewController::sourceFrame() const
{
    if (!source_) return std::nullopt;
    return source_();
}

void PreviewController::show(const QUrl& file, const QString& title, std::optional<std::uint32_t> display,
                             FrameSource source, const QString& thumbPath)
{
    const bool wasOpen = isOpen();
    cancel(settled_);
    item_ = PreviewItem{file, title};
    display_ = display;
    source_ = std::move(source);
    transitionImage_ = thumbPath;
    window_.load(file, title);
    if (!wasOpen) {
        place(false);
        lowerShelf();
        window_.present(sourceFrame(), transitionImage_);
    }
    window_.raiseAboveShelf();
    if (onChange) onChange();
}

void PreviewController::close()
{
    if (!isOpen()) return;
    lowerShelf();
    window_.dismiss(sourceFrame());
}

void PreviewController::place(bool tolerant)
{
    const std::optional<Rect> visible = window_.visibleFrame(display_);
    if (!visible) return;
    const Rect frame = window_.frame();
    if (!tolerant) {
        window_.setFrame(PreviewPlacement::centred(*visible, frame));
        return;
    }
    if (const std::optional<Rect> moved = PreviewPlacement::recentred(*visible, frame))
        window_.setFrame(*moved);
}

void PreviewController::windowResized()
{
    if (!item_ || !window_.isVisible() || window_.inLiveResize()) return;
    place(true);
}

void PreviewController::lowerShelf()
{
    // The panels lowered now are the ones restored; panels made meanwhile are left alone.
    std::vector<ShelfPanelStack::Panel> collected = panels_.panels();
    for (ShelfPanelStack::Panel panel : collected)
        panels_.lower(panel);
    cancel(raise_);
    lowered_ = std::move(collected);
    raise_ = scheduler_.after(settleDelay(), [this] {
        raise_ = 0;
        const std::vector<ShelfPanelStack::Panel> panels = std::move(lowered_);
        lowered_.clear();
        for (ShelfPanelStack::Panel panel : panels)
            panels_.restore(panel);
    });
}

void PreviewController::windowWillClose()
{
    // After close() the panels are already lowered; a close by the user lowers them here.
    if (!raise_) lowerShelf();
    if (onChange) onChange();
}

void PreviewController::windowClosed()
{
    if (onChange) onChange();
    cancel(settled_);
    settled_ = scheduler_.after(settleDelay(), [this] {
        settled_ = 0;
        if (!isOpen() && onSettled) onSettled();
    });
}

bool PreviewController::windowKey(const KeyDown& event)
{
    const std::optional<ShelfKey> key = shelfKey(event, compareKey_ ? compareKey_() : -1);
    if (!key || !onKey) return false;
    onKey(*key);
    return true;
}

void PreviewController::cancel(Scheduler::Id& id)
{
    if (id) scheduler_.cancel(id);
    id = 0;
}

}  // namespace vireko
