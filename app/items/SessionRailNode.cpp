/*
 * Places the session split and the resize strip, and turns drags on the strip into sidebar widths.
 * apply() brings new state and layout() a new frame; both work out the RailLayout from the width
 * being dragged, or from the stored one when there is no drag. The handle reports movement to
 * dragChanged() and dragEnded(), which update the drag and ask for an update; the new width takes
 * hold the next time the layout is worked out.
 */
#include "app/items/SessionRailNode.h"

#include "app/canvas/Canvas.h"
#include "app/items/ResizeCursorArea.h"
#include "app/items/SessionSplitNode.h"
#include "app/items/TurnGridNode.h"
#include "core/motion/ShelfMetrics.h"

#include <QCursor>

namespace vireko {

// The 9-pt strip over the hairline. Its press becomes a resize once the pointer has moved 1 pt; a click
// without movement does nothing. The left-right resize cursor shows while the pointer is over it and for the
// whole of a drag that began on it.
class SessionRailNode::Handle final : public Node {
public:
    Handle(SessionRailNode& rail, bool setsCursor) : rail_(rail), setsCursor_(setsCursor)
    {
        setAccessibleHidden(true);
    }

    void hoverChanged(bool inside) override
    {
        inside_ = inside;
        showCursor();
    }
    bool pressed(const PointerEvent& event) override
    {
        if (event.button != Qt::LeftButton) return false;
        // Measured on the canvas because the strip moves with the sidebar, so a position within
        // the strip would shift during the drag.
        pressX_ = event.canvasPosition.x();
        pressing_ = true;
        moving_ = false;
        showCursor();
        return true;
    }
    void moved(const PointerEvent& event) override
    {
        const double dx = event.canvasPosition.x() - pressX_;
        // The threshold applies only until the drag starts: 0.6 is ignored, 1.2 starts it with the
        // full 1.2, and a later 0.3 still counts, so the pointer can go back to where it began.
        if (!moving_ && std::abs(dx) < 1) return;
        moving_ = true;
        rail_.dragChanged(dx);
    }
    void released(const PointerEvent& event) override
    {
        // Without movement nothing is reported, so a plain click stores no width.
        if (moving_) rail_.dragEnded(event.canvasPosition.x() - pressX_);
        finish();
        // The pointer may have left the strip during the drag, so the hover state is worked out
        // again before the cursor is chosen.
        inside_ = contains(event.position);
        showCursor();
    }
    void cancelled() override
    {
        // Skips dragEnded(), so an interrupted drag stores no width.
        if (moving_) rail_.drag_.cancel();
        finish();
        showCursor();
        rail_.update();
    }

private:
    void finish()
    {
        pressing_ = false;
        moving_ = false;
    }
    void showCursor()
    {
        Canvas* c = canvas();
        if (!c || !setsCursor_) return;
        if (inside_ || pressing_) {
            c->setCursor(Qt::SplitHCursor);
            shown_ = true;
        } else if (shown_) {
            // Unset only if this handle set it, so a cursor set elsewhere is left alone.
            c->unsetCursor();
            shown_ = false;
        }
    }

    SessionRailNode& rail_;
    bool setsCursor_ = true;
    double pressX_ = 0;
    bool inside_ = false;
    bool pressing_ = false;
    bool moving_ = false;
    bool shown_ = false;
};

SessionRailNode::SessionRailNode(RailActions actions, RailTileFactory tiles, ResizeCursorTracker* cursors)
    : actions_(std::move(actions)), tiles_(tiles ? std::move(tiles) : plainTiles())
{
    split_ = &add<SessionSplitNode>(actions_, [this](const SessionGroup& group) {
        // Runs when the split asks for content and reads layout_.columns at that moment, so
        // layout_ has to be current before split_->apply() is called.
        const Size thumb = ShelfMetrics::sidebarBounds;
        return std::make_unique<TurnGridNode>(group, QSizeF(thumb.width, thumb.height), layout_.columns,
                                              tiles_, actions_);
    });
    if (cursors) cursorArea_ = &add<ResizeCursorArea>(*cursors);
    // With a tracker the cursor area takes care of the cursor; the handle sets it only when there
    // is none.
    handle_ = &add<Handle>(*this, cursors == nullptr);
}

TurnGridNode* SessionRailNode::grid() const
{
    // Null when the split's content is not a turn grid, so callers must check.
    return dynamic_cast<TurnGridNode*>(split_->content());
}

void SessionRailNode::apply(const RailState& state)
{
    state_ = state;
    // A width being dragged wins over the stored one, so new state arriving during a drag does not
    // pull the sidebar back.
    layout_ = RailLayout::make(frame().width() - 2 * RailLayout::sideInset,
                               drag_.dragged().value_or(state_.railSidebar));
    split_->apply(state_, layout_.sidebar);
    if (TurnGridNode* g = grid()) g->apply(state_, layout_.columns);
    update();
}

void SessionRailNode::layout()
{
    const double content = std::max(0.0, frame().width() - 2 * RailLayout::sideInset);
    const RailLayout next = RailLayout::make(content, drag_.dragged().value_or(state_.railSidebar));
    const bool changed = next.sidebar != layout_.sidebar || next.columns != layout_.columns;
    layout_ = next;
    const double h = std::max(0.0, frame().height() - RailLayout::topInset - RailLayout::bottomInset);
    split_->setFrame(QRectF(RailLayout::sideInset, RailLayout::topInset, content, h));
    if (changed) {
        split_->apply(state_, layout_.sidebar);
        if (TurnGridNode* g = grid()) g->apply(state_, layout_.columns);
    }
    handle_->setFrame(
        QRectF(RailLayout::sideInset + layout_.stripX(), RailLayout::topInset, RailLayout::stripWidth, h));
    if (cursorArea_) cursorArea_->setFrame(handle_->frame());
    // The keys move by the rows shown, from the first frame on.
    if (reported_ != layout_.columns) {
        // Noted before the call, so a layout set off by the action does not report the same count
        // again.
        reported_ = layout_.columns;
        if (actions_.setRailColumns) actions_.setRailColumns(layout_.columns);
    }
}

void SessionRailNode::dragChanged(double dx)
{
    // dx is the whole distance since the press, not the step since the last move.
    drag_.change(layout_.sidebar, dx, layout_.split);
    update();
}

void SessionRailNode::dragEnded(double dx)
{
    const double final = drag_.end(layout_.sidebar, dx, layout_.split);
    // The width is stored before the drag's own value goes, so the sidebar stays where it was dropped.
    if (actions_.setSidebarWidth) actions_.setSidebarWidth(final);
    // The local copy follows at once, without waiting for new state, and never goes below the
    // minimum: if that were 180, a drop at 150 would give 180 and one at 240 would stay 240.
    state_.railSidebar = final > ShelfMetrics::sidebarWidth ? final : ShelfMetrics::sidebarWidth;
    update();
}

}  // namespace vireko
