// The arrangement for a pill on the left or right screen edge when the rail is chosen: the shelf header
// across the drawer, and below it the session list with a fixed width beside the current session's turn
// grid of two titled tiles per row.
#pragma once

#include "app/drawer/DrawerContent.h"
#include "app/items/RailState.h"

namespace vireko {

class SessionSplitNode;
class TurnGridNode;

class EdgeColumnNode : public Node, public HeaderSlot {
public:
    explicit EdgeColumnNode(RailActions actions, RailTileFactory tiles = {});
    void apply(const RailState& state);
    void setHeader(std::unique_ptr<Node> header) override;

    Node* header() const { return header_; }
    SessionSplitNode& split() const { return *split_; }
    TurnGridNode* grid() const;

    void layout() override;

private:
    RailActions actions_;
    RailTileFactory tiles_;
    RailState state_;
    Node* header_ = nullptr;
    SessionSplitNode* split_ = nullptr;
};

}  // namespace vireko
