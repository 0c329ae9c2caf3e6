#include "app/items/TurnGridNode.h"

#include "app/canvas/Animated.h"
#include "app/canvas/AnimationScope.h"
#include "app/canvas/PainterPath.h"
#include "app/items/TurnCaptionNode.h"
#include "app/shelf/ShelfModelAdapter.h"
#include "core/motion/Motion.h"
#include "core/motion/ShelfMetrics.h"
#include "core/shelf/ScrollEvent.h"

#include <algorithm>

namespace vireko {

namespace {

bool moves(const Animation& a)
{
    return a.kind != Animation::Kind::none;
}

}  // namespace

// The place of one caption or tile. It outlives the node it holds (which is made again whenever what it
// shows changes), so that the piece moves from where it was drawn to its new place, and comes in with a
// fade (and a slide) of its own. It never takes the pointer itself; what it holds does.
class TurnGridNode::Slot final : public Node {
public:
    Slot(QString turn, QPointF at, QSizeF size) : turn_(std::move(turn)), target_(at), size_(size)
    {
        setFrame(QRectF(at, size));
    }

    const QString& turn() const { return turn_; }

    Node& hold(std::unique_ptr<Node> content)
    {
        removeChildren();
        content->setFrame(QRectF(QPointF(), size_));
        return insert(std::move(content), 0);
    }
    Node* held() const { return children().empty() ? nullptr : children().front().get(); }
    // A place the slot already heads for keeps its motion, so that a rebuild without animation in the
    // middle of a fold does not cut it short.
    void place(QPointF at, QSizeF size, const Animation& motion)
    {
        size_ = size;
        for (const auto& child : children())
            child->setFrame(QRectF(QPointF(), size));
        if (at != target_) {
            target_ = at;
            if (x_) {
                go(*x_, at.x(), motion);
                go(*y_, at.y(), motion);
            }
        }
        follow();
    }
    void enter(const Transition& transition, const Animation& motion)
    {
        if (!fade_ || !moves(motion)) return;
        fade_->jump(transition.fade ? 0 : 1);
        fade_->animate(1, motion);
        lift_->jump(transition.offsetY);
        lift_->animate(0, motion);
        follow();
    }

    bool contains(const QPointF&) const override { return false; }
    void canvasChanged() override
    {
        if (canvas()) {
            x_ = std::make_unique<Animated>(driver(), target_.x());
            y_ = std::make_unique<Animated>(driver(), target_.y());
            lift_ = std::make_unique<Animated>(driver(), 0);
            fade_ = std::make_unique<Animated>(driver(), 1);
        } else {
            x_.reset();
            y_.reset();
            lift_.reset();
            fade_.reset();
        }
    }

    // Takes the place and opacity drawn now. The grid calls it before each frame: a slot faded to nothing
    // is not painted, so it could not do this itself.
    void follow()
    {
        const QPointF at = x_ ? QPointF(x_->value(), y_->value() + lift_->value()) : target_;
        setFrame(QRectF(at, size_));
        setOpacity(fade_ ? fade_->value() : 1);
    }

private:
    static void go(Animated& value, double to, const Animation& motion)
    {
        if (moves(motion))
            value.animate(to, motion);
        else
            value.jump(to);
    }
    QString turn_;
    QPointF target_;
    QSizeF size_;
    std::unique_ptr<Animated> x_, y_, lift_, fade_;
};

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
    // The grid only cuts its tiles at its edges, without a layer where it lies on whole pixels.
    setClipIsRect(true);
}

TurnGridNode::~TurnGridNode()
{
    cancelLift();
    // The tiles go while the factory, and the host it keeps alive for them, are still here.
    removeChildren();
    slots_.clear();
    content_ = nullptr;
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
    if (!same) {
        // A grid not drawn yet takes its first places at once. Then a new column count moves the tiles
        // with the fold spring on every display; content that a snapshot changed moves with it on the open
        // drawer; anything else (a fold) moves with the change's own animation there.
        Animation motion = Animation::none();
        if (first || !drawn_)
            motion = Animation::none();
        else if (oldColumns != columns_)
            motion = Motion::foldSpring();
        else if (!(before == group_))
            motion = Motion::fold(state.open);
        else if (const std::optional<Animation> scope = AnimationScope::current(); scope && state.open)
            motion = *scope;
        rebuild(motion);
    }
    if (!first && old.selectedItemID != state.selectedItemID && state.selectedItemID) {
        pin_.selectionChanged(true);
        scrollIntoView(*state.selectedItemID);
    }
}

void TurnGridNode::rebuild(const Animation& requested)
{
    const Animation motion = canvas() ? requested : Animation::none();
    captions_.clear();
    tiles_.clear();
    cells_.clear();
    const double width = frame().width();
    builtWidth_ = width;
    const TurnGridLayout grid(width, Size{thumb_.width(), thumb_.height()}, columns_,
                              ShelfMetrics::captionHeight);
    QList<TurnGridLayout::Section> sections;
    for (const Turn& t : group_.turns)
        sections.append({state_.collapsed.contains(t.id), int(t.items.size())});
    const auto placed = grid.place(sections);
    const bool titles = TurnGridLayout::showsTitle(thumb_.width());

    // Pieces shown before keep their slot and move; new ones come in with a transition.
    std::map<QString, Slot*> kept;
    const auto put = [&](const QString& key, const QString& turn, const QRectF& rect,
                         const Transition& entering) -> Slot& {
        Slot* slot = nullptr;
        if (const auto it = slots_.find(key); it != slots_.end()) {
            slot = it->second;
            slots_.erase(it);
            slot->place(rect.topLeft(), rect.size(), motion);
        } else {
            slot = &content_->add<Slot>(turn, rect.topLeft(), rect.size());
            slot->enter(entering, motion);
        }
        kept[key] = slot;
        return *slot;
    };
    const Transition slideIn = Motion::slideIn();
    const Transition fade{true, 0};

    for (int i = 0; i < group_.turns.size(); ++i) {
        const Turn& turn = group_.turns[i];
        const bool folded = sections[i].folded;
        const QString captionKey = QStringLiteral("turn:") + turn.id;
        const bool shownBefore = slots_.count(captionKey) > 0;
        const bool wasFolded = shownBefore && foldedShown_[turn.id];
        const bool dot = std::any_of(turn.items.begin(), turn.items.end(),
                                     [this](const ShelfItem& it) { return state_.hasDot(it); });
        auto toggle = actions_.toggleFold;
        auto del = actions_.deleteItems;
        auto caption = std::make_unique<TurnCaptionNode>(
            turn, folded, dot,
            [toggle, id = turn.id] {
                if (toggle) toggle(id);
            },
            [del, items = turn.items] {
                if (del) del(items);
            });
        Slot& captionSlot = put(captionKey, turn.id,
                                QRectF(0, placed[i].captionY, width, ShelfMetrics::captionHeight), slideIn);
        std::unique_ptr<Animated> chevron;
        if (!captionSlot.children().empty())
            if (auto* previous = dynamic_cast<TurnCaptionNode*>(captionSlot.children().front().get()))
                chevron = previous->releaseChevron();
        auto& shown = static_cast<TurnCaptionNode&>(captionSlot.hold(std::move(caption)));
        // The chevron turns along with the fold, and a turn in progress outlives a rebuild.
        shown.continueChevron(std::move(chevron), motion);
        captions_.push_back(&shown);
        foldedShown_[turn.id] = folded;
        if (folded) continue;
        // An unfolded section's grid fades in under its caption; tiles of a section that is new, or new
        // to an open one, slide in as well.
        const Transition entering = wasFolded ? fade : slideIn;
        for (int k = 0; k < turn.items.size(); ++k) {
            const ShelfItem& item = turn.items[k];
            RailTileLook look{state_.selectedItemID == item.id, state_.hasDot(item), titles, state_.display};
            const QRectF rect = toQt(grid.cell(placed[i], k));
            Slot& slot = put(QStringLiteral("item:") + item.id, turn.id, rect, entering);
            // What the tile shows changed: it is made again when it is next near the view.
            slot.removeChildren();
            cells_.push_back({&slot, item, look, rect});
        }
    }
    // What is no longer shown leaves: the tiles of a folded section fade where they are, everything else
    // fades and slides away.
    for (const auto& [key, slot] : slots_) {
        const auto turn = std::find_if(group_.turns.begin(), group_.turns.end(),
                                       [&](const Turn& t) { return t.id == slot->turn(); });
        const bool folding = key.startsWith(QStringLiteral("item:")) && turn != group_.turns.end() &&
                             state_.collapsed.contains(turn->id);
        if (turn == group_.turns.end()) foldedShown_.erase(slot->turn());
        if (moves(motion))
            content_->leave(*slot, folding ? fade : slideIn, motion);
        else
            content_->take(*slot);
    }
    slots_ = std::move(kept);
    contentHeight_ = TurnGridLayout::height(placed);
    content_->setFrame(QRectF(0, -shownOffset(), width, contentHeight_));
    // Content that grew or shrank: a pinned grid stays at its top, an unpinned one keeps its place.
    showOffset(pin_.hold(scroll_.offset()));
}

void TurnGridNode::realize()
{
    const double top = shownOffset();
    const double height = frame().height();
    // Before the grid has its height, the first rows of a view of the smallest likely size are made.
    const double view = height > 0 ? height : 2 * thumb_.height();
    const double near = nearViews * view;
    const double far = farViews * view;
    const auto within = [&](const QRectF& r, double margin) {
        return r.bottom() >= top - margin && r.top() <= top + view + margin;
    };
    tiles_.clear();
    for (Cell& cell : cells_) {
        Node* tile = cell.slot->held();
        if (!tile && within(cell.rect, near))
            tile = &cell.slot->hold(factory_(cell.item, thumb_, cell.look));
        else if (tile && !within(cell.rect, far)) {
            cell.slot->removeChildren();
            tile = nullptr;
        }
        if (tile) tiles_.push_back(tile);
    }
}

StripScroll::Limits TurnGridNode::limits() const
{
    return StripScroll::Limits(contentHeight_ - frame().height(), frame().height(), Motion::rubberBand,
                               0.3 * Motion::Context::current().scale);
}

double TurnGridNode::shownOffset() const
{
    return canvas() ? scroll_.shown(driver().now()) : scroll_.offset();
}

void TurnGridNode::showOffset(double offset)
{
    const double max = std::max(0.0, contentHeight_ - frame().height());
    const double to = std::clamp(offset, 0.0, max);
    scroll_.drag(to, limits());
    content_->setFrame(QRectF(0, -to, frame().width(), contentHeight_));
    realize();
    update();
}

void TurnGridNode::scrollIntoView(const QString& id)
{
    const auto it = std::find_if(cells_.begin(), cells_.end(), [&](const Cell& c) { return c.item.id == id; });
    if (it == cells_.end()) return;
    const QRectF tile = it->rect;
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
        content_->setFrame(QRectF(0, -shownOffset(), frame().width(), contentHeight_));
    realize();
    for (const auto& [key, slot] : slots_)
        slot->follow();
    drawn_ = canvas() != nullptr;
}

void TurnGridNode::canvasChanged()
{
    if (canvas()) {
        timeline_ = &driver().timeline();
        settleClock_ = std::make_unique<Animated>(driver(), 0);
    } else {
        cancelLift();
        timeline_ = nullptr;
        settleClock_.reset();
        drawn_ = false;
    }
}

bool TurnGridNode::wheel(const WheelEvent& event)
{
    ScrollEvent e;
    const bool phased = event.phase != Qt::NoScrollPhase;
    if (phased) {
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
    } else {
        // X11 reports wheel notches (lines) or a touchpad's pixels, with no phases and no momentum: pixels
        // scroll as a touch, which ends when the touchpad falls quiet.
        e = ShelfModelAdapter::scrollEvent(event.pixelDelta.toPoint(), event.angleDelta, event.time);
    }
    // The grid scrolls only up and down: a sideways turn leaves it (and its pin) alone.
    e.deltaX = 0;
    pin_.wheel(e.deltaY, event.phase == Qt::ScrollBegin, true);
    if (e.delta() == 0 && e.phase == 0) return false;
    scrollBy(e.input(), event.time);
    if (!phased && e.precise && timeline_) {
        cancelLift();
        liftTimer_ = timeline_->after(touchQuiet, [this] { liftTouch(); });
    }
    return true;
}

void TurnGridNode::scrollBy(const StripScroll::Input& input, double now)
{
    const StripScroll::Move move = scroll_.handle(input, now, limits());
    // A settle is drawn from the strip's own spring at each frame; the clock only keeps the frames coming
    // for as long as it lasts.
    if (move.kind == StripScroll::Move::Kind::settle && settleClock_) {
        settleClock_->jump(0);
        settleClock_->animate(1, Animation::timing(TimingCurve::linear(), 1.5 * move.spring.duration));
    }
    content_->setFrame(QRectF(0, -shownOffset(), frame().width(), contentHeight_));
    realize();
    update();
}

void TurnGridNode::liftTouch()
{
    liftTimer_ = 0;
    if (timeline_) scrollBy(StripScroll::Input::lifted(), timeline_->now());
}

void TurnGridNode::cancelLift()
{
    if (liftTimer_ && timeline_) timeline_->cancel(liftTimer_);
    liftTimer_ = 0;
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
