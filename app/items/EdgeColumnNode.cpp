/*
 * Places a header above a session split and passes the rail state down to both the split and its
 * turn grid, with the frames taken from EdgeColumnLayout. The split gets a factory for the grid
 * and owns the choice of content, so grid() looks it up afresh. apply() updates the split first,
 * so that a grid it puts in place during that call receives the state too.
 */
#include "app/items/EdgeColumnNode.h"

#include "app/items/SessionSplitNode.h"
#include "app/items/TurnGridNode.h"
#include "core/views/EdgeColumnLayout.h"

namespace vireko {

namespace {

QRectF toQt(const Rect& r)
{
    return QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height);
}

}  // namespace

EdgeColumnNode::EdgeColumnNode(RailActions actions, RailTileFactory tiles)
    : actions_(std::move(actions)), tiles_(tiles ? std::move(tiles) : plainTiles())
{
    split_ = &add<SessionSplitNode>(actions_, [this](const SessionGroup& group) {
        const Size tile = EdgeColumnLayout::tile;
        return std::make_unique<TurnGridNode>(group, QSizeF(tile.width, tile.height), EdgeColumnLayout::columns,
                                              tiles_, actions_);
    });
}

TurnGridNode* EdgeColumnNode::grid() const
{
    // Null while the split's content is not a TurnGridNode, so callers have to check.
    return dynamic_cast<TurnGridNode*>(split_->content());
}

void EdgeColumnNode::setHeader(std::unique_ptr<Node> header)
{
    // The old header is taken out before the new one goes in as the first child; passing null
    // leaves no header.
    if (header_) take(*header_);
    header_ = header ? &insert(std::move(header), 0) : nullptr;
}

void EdgeColumnNode::apply(const RailState& state)
{
    state_ = state;
    split_->apply(state_, EdgeColumnLayout::sidebar);
    if (TurnGridNode* g = grid()) g->apply(state_, EdgeColumnLayout::columns);
    update();
}

void EdgeColumnNode::layout()
{
    const Size body{frame().width(), frame().height()};
    if (header_) header_->setFrame(toQt(EdgeColumnLayout::header(body)));
    split_->setFrame(toQt(EdgeColumnLayout::split(body)));
}

}  // namespace vireko
