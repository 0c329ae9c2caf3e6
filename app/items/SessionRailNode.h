// The session-sidebar arrangement of the open shelf: the session list on the left and the current session's
// turn grid on the right, with a drag strip over the hairline between them that widens the list. The
// dragged width is stored once, when the drag ends; the shown column count goes to the shelf model so that
// the arrow keys move by whole rows.
#pragma once

#include "app/items/RailState.h"
#include "core/views/RailLayout.h"

namespace vireko {

class ResizeCursorTracker;
class SessionSplitNode;
class TurnGridNode;

class SessionRailNode : public Node {
public:
    // With the panel's resize-cursor tracker the strip registers an area with it; without one the strip sets
    // the canvas's cursor itself.
    SessionRailNode(RailActions actions, RailTileFactory tiles = {}, ResizeCursorTracker* cursors = nullptr);
    void apply(const RailState& state);

    const RailLayout& railLayout() const { return layout_; }
    SessionSplitNode& split() const { return *split_; }
    TurnGridNode* grid() const;
    Node& handle() const { return *handle_; }
    const SidebarDrag& drag() const { return drag_; }

    void layout() override;

private:
    class Handle;
    friend class Handle;
    void dragChanged(double dx);
    void dragEnded(double dx);

    RailActions actions_;
    RailTileFactory tiles_;
    RailState state_;
    RailLayout layout_;
    SidebarDrag drag_;
    SessionSplitNode* split_ = nullptr;
    Node* handle_ = nullptr;
    Node* cursorArea_ = nullptr;
    std::optional<int> reported_;
};

}  // namespace vireko
