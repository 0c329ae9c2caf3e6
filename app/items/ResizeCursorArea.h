// A region of the shelf where the pointer shows the left-right resize cursor, and keeps it for a drag that
// began there. It takes no pointer events itself: the handle's own node lies over it and takes the drag.
// The canvas's owner feeds it the pointer events (ResizeCursorArea::Tracker) and it sets the cursor.
#pragma once

#include "app/canvas/Node.h"

#include <QWidget>

namespace vireko {

class ResizeCursorTracker;

class ResizeCursorArea final : public Node {
public:
    // Registers with the panel's tracker while it is on a canvas.
    explicit ResizeCursorArea(ResizeCursorTracker& tracker);
    ~ResizeCursorArea() override;
    void canvasChanged() override;

private:
    ResizeCursorTracker& tracker_;
};

// One per panel: the last area registered wins, as only one resize handle can be shown at a time.
class ResizeCursorTracker {
public:
    enum class Event { press, move, release };

    void setHandle(const ResizeCursorArea* area) { handle_ = area; }
    const ResizeCursorArea* handle() const { return handle_; }
    // Forget the area when it is the one registered.
    void forget(const ResizeCursorArea* area);

    // After the panel has handled a pointer event at a canvas point; `widget` gets the cursor.
    void pointerEvent(Event event, const QPointF& canvasPoint, QWidget* widget);
    bool isResizing() const { return resizing_; }
    bool showsResizeCursor() const { return shown_; }

private:
    const ResizeCursorArea* handle_ = nullptr;
    bool resizing_ = false;
    bool shown_ = false;
};

}  // namespace vireko
