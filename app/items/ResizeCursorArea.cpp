// The resize cursor over a sidebar's handle.
#include "app/items/ResizeCursorArea.h"

namespace vireko {

ResizeCursorArea::ResizeCursorArea(ResizeCursorTracker& tracker) : tracker_(tracker)
{
    // Clicks and drags reach the nodes above and behind it.
    setAcceptsPointer(false);
}

ResizeCursorArea::~ResizeCursorArea()
{
    tracker_.forget(this);
}

void ResizeCursorArea::canvasChanged()
{
    if (canvas())
        tracker_.setHandle(this);
    else
        tracker_.forget(this);
}

void ResizeCursorTracker::forget(const ResizeCursorArea* area)
{
    if (handle_ == area) handle_ = nullptr;
}

void ResizeCursorTracker::pointerEvent(Event event, const QPointF& canvasPoint, QWidget* widget)
{
    if (!handle_) return;
    const bool inside =
        handle_->canvas() && handle_->isVisible() && handle_->canvasRect().contains(canvasPoint);
    if (event == Event::press)
        resizing_ = inside;
    else if (event == Event::release)
        resizing_ = false;
    if (inside || resizing_) {
        if (widget) widget->setCursor(Qt::SplitHCursor);
        shown_ = true;
    } else if (shown_) {
        // Only once, so the arrow is not forced over what other views set.
        if (widget) widget->unsetCursor();
        shown_ = false;
    }
}

}  // namespace vireko
