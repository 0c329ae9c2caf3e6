/*
 * Turns a StacksState into one scrolling strip of separators, chips and decks, and passes the
 * strip plan's decisions on to the owner's callbacks. apply() stores the state, rebuild() fits the
 * ordered elements_ list and its nodes to it, refreshCards() makes or drops decks as the plan
 * asks, and layout() places the elements and gives their spans back to the plan. Reports from
 * range, shelf, fan and frame changes go through handle(), which makes or drops decks at once but
 * parks the rest until flush() runs from the canvas timeline. The tap-catching Strip must stay the
 * content's first child, because the other methods find it by that place.
 */
#include "app/items/TurnStacksNode.h"

#include "app/canvas/Canvas.h"
#include "app/canvas/ShelfStyle.h"
#include "app/items/DeckNode.h"
#include "app/items/DragScrollerNode.h"
#include "app/items/SessionChipNode.h"
#include "core/display/DisplayLayout.h"
#include "core/motion/Motion.h"
#include "core/motion/ShelfMetrics.h"

#include <QPainter>
#include <QTimer>

namespace vireko {

namespace {

// Around the separator between two sessions, along the strip.
constexpr double separatorPadding = 4;
// Across the horizontal strip the separator is as tall as a card with its caption.
constexpr double separatorHeight = ShelfMetrics::cardSize.height + ShelfMetrics::captionGap + ShelfMetrics::captionHeight;

}  // namespace

// Empty strip space: a tap there clears the selection.
class TurnStacksNode::Strip final : public Node {
public:
    explicit Strip(std::function<void()> tapped) : tapped_(std::move(tapped)) { setAccessibleHidden(true); }
    // Takes left presses only; for other buttons it returns false.
    bool pressed(const PointerEvent& event) override { return event.button == Qt::LeftButton; }
    void released(const PointerEvent& event) override
    {
        // A release counts as a tap only while the pointer is still inside, so sliding off before
        // letting go cancels it.
        if (contains(event.position) && tapped_) tapped_();
    }

private:
    std::function<void()> tapped_;
};

class TurnStacksNode::Separator final : public Node {
public:
    Separator() { setAccessibleHidden(true); }
    void paint(QPainter& p) override { p.fillRect(bounds(), ShelfStyle::hairline()); }
};

// An empty card factory falls back to plainDeckCards(), so cards_ is set whichever way the node is
// made.
TurnStacksNode::TurnStacksNode(bool vertical, StacksActions actions, DeckCardFactory cards)
    : vertical_(vertical), actions_(std::move(actions)), cards_(cards ? std::move(cards) : plainDeckCards()),
      plan_(vertical)
{
    scroller_ = &add<DragScrollerNode>(vertical_, actions_, [this](ClosedRange<double> range) {
        handle(plan_.rangeChanged(range));
    });
    // Added before any element so that it sits at index 0. rebuild() stops removing children when
    // one is left, and refreshCards() and layout() take front() to be this node.
    scroller_->content().add<Strip>([this] {
        if (actions_.clearSelection) actions_.clearSelection();
    });
    setAccessibleRole(QAccessible::Grouping);
}

// Clearing the flag first turns a flush still queued on the timeline into a no-op. The delayed
// report carries a copy of the callback instead of this, as the node is gone by the time it runs.
TurnStacksNode::~TurnStacksNode()
{
    *alive_ = false;
    // The strip's region of shown items goes with it (another arrangement reports its own); told on the
    // next turn, since the drawer is replacing its body now.
    if (!reported_.empty() && actions_.setVisible)
        QTimer::singleShot(0, [report = actions_.setVisible] { report(IdSet()); });
}

void TurnStacksNode::setHeader(std::unique_ptr<Node> header)
{
    // A null header just removes the present one. The new one goes in ahead of the scroller, and
    // only the vertical branch of layout() gives it a frame.
    if (header_) take(*header_);
    header_ = header ? &insert(std::move(header), 0) : nullptr;
}

TurnStacksPlan::Shelf TurnStacksNode::shelf() const
{
    return TurnStacksPlan::Shelf{state_.groups, state_.collapsed, state_.fan, state_.selectedItemID};
}

void TurnStacksNode::apply(const StacksState& state)
{
    state_ = state;
    // Raised before refreshCards() runs, so that decks marked with the earlier version are handed
    // the new state.
    ++stateVersion_;
    // Has to come before anything that can reach refreshCards(): elements_ holds indexes into
    // state_.groups, which has just been replaced, and turnOf() would otherwise read a different
    // turn or run past the end.
    rebuild();
    handle(plan_.setShelf(shelf()));
    // Called even if handle() has just done so, because the plan may report no change in built
    // decks while the decks still need the new state. Decks already at this version are skipped,
    // so a second pass costs little.
    refreshCards();
    update();
}

// Lists the wanted elements first, then takes one of two ways: with unchanged keys the nodes are
// patched in place, otherwise the strip is emptied and put together again from kept decks and new
// chips.
void TurnStacksNode::rebuild()
{
    Node& content = scroller_->content();
    // What the strip holds, in order.
    std::vector<Element> wants;
    QStringList keys;
    const DeckLayout& deckLayout = plan_.deckLayout();
    for (qsizetype i = 0; i < state_.groups.size(); ++i) {
        const SessionGroup& g = state_.groups[i];
        if (i > 0) wants.push_back({Element::separator, g.id(), nullptr, i, 0, 0});
        wants.push_back({Element::chip, g.id(), nullptr, i, 0, 0});
        // A folded session adds no decks, so folding changes the keys and leads to the full
        // rebuild below.
        if (state_.collapsed.contains(g.id())) continue;
        for (qsizetype k = 0; k < g.turns.size(); ++k) {
            const Turn& t = g.turns[k];
            // A deck not made yet lies as it would at rest: fanned out or stacked.
            const QSizeF rest = DeckNode::sizeOf(deckLayout, int(t.items.size()), state_.isFanned(t) ? 1 : 0);
            wants.push_back({Element::deck, t.id, nullptr, i, k, vertical_ ? rest.height() : rest.width()});
        }
    }
    // The kind goes in front because a separator and a chip share their session's id. An unfolded
    // session a with turn t, followed by a folded session b, gives 1a, 2t, 0b, 1b.
    for (const Element& w : wants) keys.append(QString::number(int(w.kind)) + w.id);
    auto makeChip = [this](const SessionGroup& group) {
        // The id is copied because the group lives in state_, which the next apply() replaces
        // while the chip's callbacks live on.
        const QString id = group.id();
        const QList<ShelfItem> items = group.items();
        return std::make_unique<SessionChipNode>(
            group, state_.collapsed.contains(id), state_.unreadOf(id), state_.now, state_.zone,
            [this, id] {
                if (actions_.toggleFold) actions_.toggleFold(id);
            },
            [this, items] {
                if (actions_.deleteItems) actions_.deleteItems(items);
            });
    };
    // One string of what the chip shows, compared to tell whether it must be made anew. The
    // separator character keeps neighbouring values apart: counts 1 and 12 would otherwise read
    // the same as 11 and 2.
    auto signature = [this](const SessionGroup& group) {
        const QString id = group.id();
        return QStringList{rowTitle(group.session), QString::number(state_.collapsed.contains(id)),
                           QString::number(state_.unreadOf(id)), QString::number(group.items().size()),
                           group.session.rowDetail(state_.now, state_.zone).time,
                           rowDetailLine(group.session.rowDetail(state_.now, state_.zone))}
            .join(QChar(0x1F));
    };
    // The same elements in the same order: nodes stay where they are (a press on a card keeps its card),
    // and only a chip whose texts changed is made anew in its place.
    if (keys == keys_) {
        for (std::size_t i = 0; i < wants.size(); ++i) {
            Element& e = elements_[i];
            e.group = wants[i].group;
            e.turn = wants[i].turn;
            // The resting length can change under equal keys, for example when a turn gains an
            // item or is fanned while its deck is not made.
            e.restLength = wants[i].restLength;
            if (e.kind != Element::chip) continue;
            const SessionGroup& g = state_.groups[e.group];
            const QString sig = signature(g);
            if (chipSignatures_[e.id] == sig) continue;
            chipSignatures_[e.id] = sig;
            SessionChipNode* old = chips_[e.id];
            // The index is read before the old chip is taken out, so that the new one lands in the
            // same place among its siblings.
            const std::size_t index = content.indexOf(*old);
            content.take(*old);
            e.node = chips_[e.id] = static_cast<SessionChipNode*>(&content.insert(makeChip(g), index));
        }
        return;
    }
    keys_ = keys;
    chipSignatures_.clear();

    // Decks keep their node (and with it their spread and cards) while their turn stays in the strip.
    std::map<QString, std::unique_ptr<Node>> keptDecks;
    // Gathered from the elements rather than from the nodes, so a turn whose deck was never made
    // still counts as known and does not slide in as an arrival.
    IdSet before;
    for (const Element& e : elements_)
        if (e.kind == Element::deck) before.insert(e.id);
    // Empties the strip from the back down to the Strip node. Decks are set aside by turn id and
    // anything else is destroyed.
    while (content.children().size() > 1) {
        Node& child = *content.children().back();
        auto* deck = dynamic_cast<DeckNode*>(&child);
        if (deck) {
            const QString id = deck->turn().id;
            std::unique_ptr<Node> taken = content.take(child);
            keptDecks[id] = std::move(taken);
        } else {
            content.take(child);
        }
    }
    // Both maps hold bare pointers into the strip just emptied, so they are cleared and then
    // filled again from the new elements. A deck that is leaving is therefore no longer found by
    // deck().
    decks_.clear();
    chips_.clear();
    // The new elements start at applied version 0 while stateVersion_ is at least 1 here, so kept
    // decks are given the state again too.
    elements_ = std::move(wants);
    for (Element& e : elements_) {
        const SessionGroup& g = state_.groups[e.group];
        switch (e.kind) {
            case Element::separator:
                e.node = &content.add<Separator>();
                break;
            case Element::chip:
                e.node = chips_[e.id] =
                    static_cast<SessionChipNode*>(&content.insert(makeChip(g), content.children().size()));
                chipSignatures_[e.id] = signature(g);
                break;
            case Element::deck:
                if (auto it = keptDecks.find(e.id); it != keptDecks.end()) {
                    e.node = &content.insert(std::move(it->second), content.children().size());
                    decks_[e.id] = static_cast<DeckNode*>(e.node);
                    // What remains in the map after the loop is exactly the decks whose turns left
                    // the strip.
                    keptDecks.erase(it);
                } else if (built_ && state_.open && !before.contains(e.id)) {
                    // A turn that arrives slides in where the drawer is open; the first build just shows.
                    arrivals_.insert(e.id);
                }
                break;
        }
    }
    // Set only after the loop, so that the first build marks no arrivals.
    built_ = true;
    // Decks that left the strip slide out where the drawer is open.
    for (auto& [id, node] : keptDecks) {
        // Put back at the end of the content because leave() animates a node that is in it. With
        // the drawer closed or no canvas the deck is removed again at once.
        Node& ref = content.insert(std::move(node), content.children().size());
        if (state_.open && canvas())
            content.leave(ref, Motion::slideIn(), Motion::fold(true));
        else
            content.take(ref);
    }
}

// Holds only for deck elements, and only while elements_ was built from the present state_.
const Turn& TurnStacksNode::turnOf(const Element& element) const
{
    return state_.groups[element.group].turns[element.turn];
}

void TurnStacksNode::refreshCards()
{
    const auto near = plan_.nearDecks();
    Node& content = scroller_->content();
    // Made decks go in strip order, after the element made before them (the empty strip space first).
    Node* previous = content.children().front().get();
    // previous follows the last element that has a node. With the children Strip, chip A, deck t1,
    // chip B, a new deck t2 of A goes in at index 3, right after t1, and chip B moves to 4. Decks
    // not made are passed over.
    for (Element& e : elements_) {
        if (e.kind != Element::deck) {
            previous = e.node;
            continue;
        }
        const Turn& t = turnOf(e);
        const bool wanted = plan_.cardsBuilt(t.id, near);
        auto* deck = static_cast<DeckNode*>(e.node);
        if (!deck && wanted) {
            const QString id = e.id;
            // Captures the turn id rather than the element, since a full rebuild replaces
            // elements_ while the deck may be kept.
            auto node = std::make_unique<DeckNode>(t, vertical_, cards_, actions_, [this, id](bool fanned) {
                handle(plan_.fanChanged(id, fanned));
            });
            deck = static_cast<DeckNode*>(&content.insert(std::move(node), content.indexOf(*previous) + 1));
            e.node = deck;
            // No applied state has version 0, so the new deck is sure to reach apply() at the end
            // of this pass.
            e.appliedVersion = 0;
            decks_[id] = deck;
            // Placed at once where its room is, since it may be made after this frame's layout.
            if (const auto span = plan_.spans().find(id); span != plan_.spans().end()) {
                const QSizeF size = deck->size();
                const double at = span->second.lower;
                deck->setFrame(vertical_ ? QRectF(0, at, content.children().front()->frame().width(), size.height())
                                         : QRectF(at, 0, size.width(), size.height()));
            }
            if (arrivals_.erase(id) > 0) deck->enter(Motion::slideIn(), Motion::fold(true));
        } else if (deck && !wanted && deck->settled()) {
            // Far from the view and at rest: only its room stays. It no longer speaks for its fan; made
            // again, it reports afresh.
            decks_.erase(e.id);
            // The pointers are cleared before the deck is destroyed and before the plan hears of
            // it, because handle() can enter refreshCards() again and would walk this same
            // element.
            e.node = nullptr;
            content.take(*deck);
            handle(plan_.fanChanged(e.id, false));
            continue;
        }
        // Nothing to do for a deck that is neither made nor wanted. One that is unwanted but still
        // moving stays, and is told below not to build its cards; a later pass can drop it once it
        // has settled.
        if (!deck) continue;
        previous = deck;
        // A deck already given this state keeps its cards and its picture.
        if (e.appliedVersion == stateVersion_ && e.appliedWanted == wanted) continue;
        e.appliedVersion = stateVersion_;
        e.appliedWanted = wanted;
        deck->apply(t, state_, wanted);
    }
    // An arrival far from the view comes in without sliding when it is made later.
    arrivals_.clear();
}

// Merges a report into what is already waiting. A newer visible set or scroll step replaces the
// parked one, while a reveal request stays set until it is served.
void TurnStacksNode::handle(const TurnStacksPlan::Report& r)
{
    if (r.visible) visible_ = r.visible;
    if (r.scrollBy) scrollBy_ = r.scrollBy;
    if (r.revealDeckLater) revealDeck_ = true;
    if (r.builtChanged) refreshCards();
    if (visible_ || scrollBy_ || revealDeck_) later([this] { flush(); });
}

// At most one callback waits at a time, and further work is dropped. That suffices because the one
// caller passes flush(), which delivers whatever is parked by then. Without a canvas nothing is
// queued, and the parked values wait for the next handle() that finds one.
void TurnStacksNode::later(std::function<void()> work)
{
    if (flushQueued_) return;
    Canvas* c = canvas();
    if (!c) return;
    flushQueued_ = true;
    std::weak_ptr<bool> alive = alive_;
    c->timeline().after(0, [alive, work = std::move(work)] {
        if (auto a = alive.lock(); a && *a) work();
    });
}

void TurnStacksNode::flush()
{
    // Reset first, so that a report raised by the callbacks below can queue another flush.
    flushQueued_ = false;
    if (visible_) {
        // Moved out of the member before the call, because the callback may lead back into apply()
        // and park a new set, which a later reset would lose.
        const IdSet ids = *visible_;
        visible_.reset();
        reported_ = ids;
        if (actions_.setVisible) actions_.setVisible(ids);
    }
    if (scrollBy_) {
        const double delta = *scrollBy_;
        scrollBy_.reset();
        if (actions_.scroll) actions_.scroll(delta);
    }
    if (revealDeck_) {
        revealDeck_ = false;
        // The distance is asked for here and not in handle(), so it comes from the spans the plan
        // holds by now.
        const TurnStacksPlan::Report r = plan_.revealOpenedDeck();
        if (r.revealBy && actions_.reveal) actions_.reveal(*r.revealBy);
    }
}

DeckNode* TurnStacksNode::deck(const QString& turn) const
{
    const auto it = decks_.find(turn);
    return it == decks_.end() ? nullptr : it->second;
}

// Walks the children instead of decks_, which gives strip order rather than the map's order by
// turn id.
std::vector<DeckNode*> TurnStacksNode::decks() const
{
    std::vector<DeckNode*> out;
    for (const auto& child : scroller_->content().children())
        if (auto* d = dynamic_cast<DeckNode*>(child.get())) out.push_back(d);
    return out;
}

SessionChipNode* TurnStacksNode::chip(const QString& session) const
{
    const auto it = chips_.find(session);
    return it == chips_.end() ? nullptr : it->second;
}

int TurnStacksNode::separatorCount() const
{
    int n = 0;
    for (const auto& child : scroller_->content().children())
        if (dynamic_cast<Separator*>(child.get())) ++n;
    return n;
}

void TurnStacksNode::layout()
{
    const QRectF b = bounds();
    const double side = ShelfMetrics::sideInset;
    QRectF strip;
    if (vertical_) {
        double top = ShelfMetrics::topInset;
        if (header_) {
            header_->setFrame(QRectF(0, top, b.width(), DisplayLayout::topBand));
            top += DisplayLayout::topBand + 6;
        }
        strip = QRectF(side, top, std::max(0.0, b.width() - 2 * side),
                       std::max(0.0, b.height() - top - ShelfMetrics::stacksBottomInset));
    } else {
        const double top = ShelfMetrics::stacksTopInset;
        strip = QRectF(side, top, std::max(0.0, b.width() - 2 * side),
                       std::max(0.0, b.height() - top - ShelfMetrics::stacksBottomInset));
    }
    scroller_->setFrame(strip);

    // Along the strip: 2 at both ends, 14 between elements.
    const double across = vertical_ ? strip.width() : strip.height();
    double cursor = ShelfMetrics::hairInset;
    bool any = false;
    TurnStacksPlan::Spans spans;
    Node& content = scroller_->content();
    for (const Element& e : elements_) {
        // The gap goes before every element but the first, so none trails the last one.
        if (any) cursor += ShelfMetrics::stackSpacing;
        any = true;
        switch (e.kind) {
            case Element::separator:
                if (vertical_)
                    e.node->setFrame(QRectF(0, cursor + separatorPadding, across, 1));
                else
                    e.node->setFrame(QRectF(cursor + separatorPadding, 0, 1, separatorHeight));
                // The line takes 4 on each side plus its own 1. From a cursor of 100 it is drawn
                // at 104, the cursor moves to 109, and the next element starts at 123 after the
                // gap of 14.
                cursor += 2 * separatorPadding + 1;
                break;
            case Element::chip: {
                auto* chip = static_cast<SessionChipNode*>(e.node);
                if (vertical_) {
                    chip->setFrame(QRectF(0, cursor, across, chip->height()));
                    cursor += chip->height();
                } else {
                    chip->setFrame(QRectF(cursor, 0, ShelfMetrics::chipWidth, chip->height()));
                    cursor += ShelfMetrics::chipWidth;
                }
                break;
            }
            case Element::deck: {
                // A deck not made takes its resting length, a made one its present size. Both get
                // a span, which is how the plan can tell that an unmade deck has come near.
                double length = e.restLength;
                if (auto* deck = static_cast<DeckNode*>(e.node)) {
                    const QSizeF s = deck->size();
                    length = vertical_ ? s.height() : s.width();
                    if (vertical_)
                        deck->setFrame(QRectF(0, cursor, across, s.height()));
                    else
                        deck->setFrame(QRectF(cursor, 0, s.width(), s.height()));
                }
                spans[e.id] = {cursor, cursor + length};
                cursor += length;
                break;
            }
        }
    }
    const double length = cursor + ShelfMetrics::hairInset;
    // Stretched to at least the visible strip, so that a tap past the end of short content still
    // lands on it. The scroller is given the true length.
    content.children().front()->setFrame(
        vertical_ ? QRectF(0, 0, across, std::max(length, strip.height())) : QRectF(0, 0, std::max(length, strip.width()), across));
    scroller_->setContentLength(length);
    // Told only when a span differs, so a layout that moves no deck raises no report. The report
    // may make decks during this layout, which is why refreshCards() places new ones itself.
    if (spans != plan_.spans()) handle(plan_.framesChanged(spans));
}

}  // namespace vireko
