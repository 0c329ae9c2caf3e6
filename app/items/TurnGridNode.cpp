#include "app/items/TurnGridNode.h"

#include "app/canvas/PainterPath.h"
#include "app/items/TurnCaptionNode.h"
#include "core/motion/Motion.h"
#include "core/motion/ShelfMetrics.h"
#include "core/shelf/ScrollEvent.h"

#include <algorithm>

namespace vireko {

TurnGridNode::TurnGridNode(const SessionGroup& group, QSizeF thumb, int columns, RailTileFactory tiles,
                           RailActions actions)
    : groupID_(group.id()),
      group_(group),
      thumb_(thumb),
      columns_(columns),
      factory_(tiles ? std::move(tiles) : plainTiles()),
      actions_(std::move(actions))
{
    content_ = &add<Node>();
}

void TurnGridNode::apply(const RailState& state, int columns)
{
    const RailState old = state_;
    const bool first = !applied_;
    applied_ = true;
    state_ = state;
    const SessionGroup before = group_;
    const int oldColumns = columns_;
    if (const SessionGroup* g = state.current(); g && g->id() == groupID_) group_ = *g;
    columns_ = columns;
    // The drawer closing sets the pin again; a newly selected item releases it and is scrolled to.
    if (!first && old.open != state.open && pin_.drawerChanged(state.open)) showOffset(0);
    // Tiles are made again only when something they show changed, so that they keep their pictures.
    const bool same = !first && before == group_ && oldColumns == columns_ &&
                      old.collapsed == state.collapsed && old.selectedItemID == state.selectedItemID &&
                      old.dots == state.dots && old.display == state.display;
    if (!same) rebuild();
    if (!first && old.selectedItemID != state.selectedItemID && state.selectedItemID) {
        pin_.selectionChanged(true);
        scrollIntoView(*state.selectedItemID);
    }
}

void TurnGridNode::rebuild()
{
    content_->removeChildren();
    captions_.clear();
    tiles_.clear();
    tileIDs_.clear();
    const double width = frame().width();
    builtWidth_ = width;
    const TurnGridLayout grid(width, Size{thumb_.width(), thumb_.height()}, columns_,
                              ShelfMetrics::captionHeight);
    QList<TurnGridLayout::Section> sections;
    for (const Turn& t : group_.turns)
        sections.append({state_.collapsed.contains(t.id), int(t.items.size())});
    const auto placed = grid.place(sections);
    const bool titles = TurnGridLayout::showsTitle(thumb_.width());
    for (int i = 0; i < group_.turns.size(); ++i) {
        const Turn& turn = group_.turns[i];
        const bool folded = sections[i].folded;
        const bool dot = std::any_of(turn.items.begin(), turn.items.end(),
                                     [this](const ShelfItem& it) { return state_.hasDot(it); });
        auto toggle = actions_.toggleFold;
        auto del = actions_.deleteItems;
        auto& caption = content_->add<TurnCaptionNode>(
            turn, folded, dot,
            [toggle, id = turn.id] {
                if (toggle) toggle(id);
            },
            [del, items = turn.items] {
                if (del) del(items);
            });
        caption.setFrame(QRectF(0, placed[i].captionY, width, ShelfMetrics::captionHeight));
        captions_.push_back(&caption);
        if (folded) continue;
        for (int k = 0; k < turn.items.size(); ++k) {
            const ShelfItem& item = turn.items[k];
            RailTileLook look{state_.selectedItemID == item.id, state_.hasDot(item), titles, state_.display};
            std::unique_ptr<Node> tile = factory_(item, thumb_, look);
            tile->setFrame(toQt(grid.cell(placed[i], k)));
            tiles_.push_back(&content_->insert(std::move(tile), content_->children().size()));
            tileIDs_.push_back(item.id);
        }
    }
    contentHeight_ = TurnGridLayout::height(placed);
    content_->setFrame(QRectF(0, -scroll_.offset(), width, contentHeight_));
    // Content that grew or shrank: a pinned grid stays at its top, an unpinned one keeps its place.
    showOffset(pin_.hold(scroll_.offset()));
}

StripScroll::Limits TurnGridNode::limits() const
{
    return StripScroll::Limits(contentHeight_ - frame().height(), frame().height(), Motion::rubberBand,
                               0.3 * Motion::Context::current().scale);
}

void TurnGridNode::showOffset(double offset)
{
    const double max = std::max(0.0, contentHeight_ - frame().height());
    const double to = std::clamp(offset, 0.0, max);
    scroll_.drag(to, limits());
    content_->setFrame(QRectF(0, -to, frame().width(), contentHeight_));
    update();
}

void TurnGridNode::scrollIntoView(const QString& id)
{
    const auto it = std::find(tileIDs_.begin(), tileIDs_.end(), id);
    if (it == tileIDs_.end()) return;
    const QRectF tile = tiles_[std::size_t(it - tileIDs_.begin())]->frame();
    double offset = scroll_.offset();
    // The least move that brings the whole tile into view.
    if (tile.top() < offset)
        offset = tile.top();
    else if (tile.bottom() > offset + frame().height())
        offset = tile.bottom() - frame().height();
    showOffset(offset);
}

void TurnGridNode::layout()
{
    setClip([this] {
        QPainterPath p;
        p.addRect(bounds());
        return p;
    }());
    if (applied_ && frame().width() != builtWidth_)
        rebuild();
    else
        content_->setFrame(QRectF(0, -scroll_.offset(), frame().width(), contentHeight_));
}

bool TurnGridNode::wheel(const WheelEvent& event)
{
    // X11 reports wheel notches (lines) or a touchpad's pixels, and no momentum phase.
    ScrollEvent e;
    e.precise = !event.pixelDelta.isNull();
    const QPointF d = e.precise ? event.pixelDelta : QPointF(event.angleDelta) / 120.0;
    e.deltaX = d.x();
    e.deltaY = d.y();
    if (event.phase == Qt::ScrollBegin)
        e.phase = ScrollEvent::began;
    else if (event.phase == Qt::ScrollUpdate)
        e.phase = ScrollEvent::changed;
    else if (event.phase == Qt::ScrollEnd)
        e.phase = ScrollEvent::ended;
    e.timestamp = event.time;
    pin_.wheel(e.deltaY, event.phase == Qt::ScrollBegin, true);
    if (e.delta() == 0 && e.phase == 0) return false;
    const StripScroll::Move move = scroll_.handle(e.input(), event.time, limits());
    double to = scroll_.offset();
    if (move.kind == StripScroll::Move::Kind::settle)
        to = move.spring.to;
    else if (move.kind != StripScroll::Move::Kind::none)
        to = move.offset;
    content_->setFrame(QRectF(0, -to, frame().width(), contentHeight_));
    update();
    return true;
}

bool TurnGridNode::pressed(const PointerEvent& event)
{
    return event.button == Qt::LeftButton;
}

void TurnGridNode::released(const PointerEvent& event)
{
    if (contains(event.position) && actions_.clearSelection) actions_.clearSelection();
}

}  // namespace vireko
