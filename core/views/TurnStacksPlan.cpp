#include "core/views/TurnStacksPlan.h"

#include "core/motion/ShelfMetrics.h"

#include <algorithm>

namespace vireko {

namespace {

// The turns of the open groups in order, each handed to `visit` until it returns false; nothing copied
// (a deck asks this of every turn before the window is known).
template <typename Visit>
void visitVisibleTurns(const TurnStacksPlan::Shelf& shelf, Visit visit)
{
    for (const SessionGroup& g : shelf.groups) {
        if (shelf.collapsed.contains(g.id())) continue;
        for (const Turn& t : g.turns)
            if (!visit(t)) return;
    }
}

}  // namespace

IdSet TurnStacksPlan::pinnedDecks() const
{
    IdSet pinned;
    if (shelf_.fan.clickedOpen) pinned.insert(*shelf_.fan.clickedOpen);
    if (shelf_.selectedItemID) {
        const QString& id = *shelf_.selectedItemID;
        visitVisibleTurns(shelf_, [&](const Turn& t) {
            if (std::none_of(t.items.begin(), t.items.end(), [&](const ShelfItem& i) { return i.id == id; }))
                return true;
            pinned.insert(t.id);
            return false;
        });
    }
    return pinned;
}

std::optional<IdSet> TurnStacksPlan::nearDecks(std::optional<ClosedRange<double>> from) const
{
    QList<StripWindow::Deck> decks;
    for (const SessionGroup& g : shelf_.groups) {
        const bool folded = shelf_.collapsed.contains(g.id());
        for (const Turn& t : g.turns) {
            std::optional<ClosedRange<double>> span;
            if (const auto it = spans_.find(t.id); it != spans_.end()) span = it->second;
            decks.append(StripWindow::Deck{t.id, int(t.items.size()), span, folded});
        }
    }
    auto near = StripWindow::near(decks, range_, from, layout_.windowMetrics());
    if (!near) return std::nullopt;
    for (const QString& id : pinnedDecks()) near->insert(id);
    return near;
}

bool TurnStacksPlan::refreshBuilt(std::optional<ClosedRange<double>> from)
{
    auto near = nearDecks(from);
    if (!near || built_ == near) return false;
    built_ = std::move(near);
    return true;
}

bool TurnStacksPlan::cardsBuilt(const QString& turn, const std::optional<IdSet>& near) const
{
    if (!built_) {
        if (pinnedDecks().contains(turn)) return true;
        bool early = false;
        int seen = 0;
        visitVisibleTurns(shelf_, [&](const Turn& t) {
            early = t.id == turn;
            return !early && ++seen < builtBeforeWindow;
        });
        return early;
    }
    return built_->contains(turn) || (near && near->contains(turn));
}

bool TurnStacksPlan::fannedAll(const Turn& turn) const
{
    return fanned_.contains(turn.id) || turn.items.size() == 1;
}

IdSet TurnStacksPlan::visibleItems() const
{
    IdSet ids;
    for (const SessionGroup& g : shelf_.groups) {
        for (const Turn& t : g.turns) {
            const auto it = spans_.find(t.id);
            if (it == spans_.end()) continue;
            const ClosedRange<double>& s = it->second;
            if (!(range_.lower < s.upper && s.lower < range_.upper)) continue;
            if (t.items.isEmpty()) continue;
            if (fannedAll(t)) {
                for (const ShelfItem& item : t.items) ids.insert(item.id);
            } else {
                ids.insert(t.items.first().id);
            }
        }
    }
    return ids;
}

TurnStacksPlan::Report TurnStacksPlan::setShelf(const Shelf& shelf)
{
    const Shelf old = shelf_;
    shelf_ = shelf;
    Report r;
    if (old.selectedItemID != shelf.selectedItemID) {
        revealItem_ = shelf.selectedItemID;
        r.builtChanged = refreshBuilt(std::nullopt) || r.builtChanged;
        r.scrollBy = revealSelectedItem();
    }
    if (old.fan != shelf.fan) {
        revealDeck_ = shelf.fan.clickedOpen;
        r.builtChanged = refreshBuilt(std::nullopt) || r.builtChanged;
    }
    if (old.groups != shelf.groups || old.collapsed != shelf.collapsed) r.visible = visibleItems();
    return r;
}

TurnStacksPlan::Report TurnStacksPlan::framesChanged(const Spans& spans)
{
    spans_ = spans;
    // A deck that left the strip no longer speaks for its fan: when it comes back it reports afresh, and
    // until then its items must not count as shown.
    std::erase_if(fanned_, [&](const QString& id) { return !spans_.contains(id); });
    Report r;
    r.visible = visibleItems();
    r.builtChanged = refreshBuilt(std::nullopt);
    if (revealItem_) r.scrollBy = revealSelectedItem();
    r.revealDeckLater = revealDeck_.has_value();
    return r;
}

TurnStacksPlan::Report TurnStacksPlan::rangeChanged(ClosedRange<double> range)
{
    Report r;
    if (range == range_) return r;
    const ClosedRange<double> old = range_;
    range_ = range;
    r.visible = visibleItems();
    r.builtChanged = refreshBuilt(old);
    return r;
}

TurnStacksPlan::Report TurnStacksPlan::fanChanged(const QString& turn, bool fanned)
{
    const bool had = fanned_.contains(turn);
    if (fanned)
        fanned_.insert(turn);
    else
        fanned_.erase(turn);
    Report r;
    if (had != fanned) r.visible = visibleItems();
    return r;
}

std::optional<double> TurnStacksPlan::revealSelectedItem()
{
    if (!revealItem_) return std::nullopt;
    if (shelf_.selectedItemID != revealItem_) {
        revealItem_.reset();
        return std::nullopt;
    }
    const Turn* turn = nullptr;
    int index = -1;
    for (const SessionGroup& g : shelf_.groups) {
        for (const Turn& t : g.turns) {
            for (int i = 0; i < t.items.size(); ++i)
                if (t.items[i].id == *revealItem_) {
                    turn = &t;
                    index = i;
                    break;
                }
            if (turn) break;
        }
        if (turn) break;
    }
    if (!turn) return std::nullopt;
    const auto it = spans_.find(turn->id);
    if (it == spans_.end()) return std::nullopt;
    const double c = layout_.cardLength();
    const double s0 = it->second.lower;
    const double s1 = it->second.upper;
    // Still spreading: the next frames change tries again.
    if (s1 - s0 < ShelfMetrics::stripLength(int(turn->items.size()), c) - 1) return std::nullopt;
    revealItem_.reset();
    const double a = s0 + (ShelfMetrics::deckGap + c) * index;
    if (a - margin < range_.lower) return (a - margin) - range_.lower;
    if (a + c + margin > range_.upper) return (a + c + margin) - range_.upper;
    return std::nullopt;
}

TurnStacksPlan::Report TurnStacksPlan::revealOpenedDeck()
{
    Report r;
    if (!revealDeck_) return r;
    const auto it = spans_.find(*revealDeck_);
    if (it == spans_.end()) return r;
    const Turn* turn = nullptr;
    for (const SessionGroup& g : shelf_.groups)
        for (const Turn& t : g.turns)
            if (!turn && t.id == *revealDeck_) turn = &t;
    if (!turn) return r;
    const double s0 = it->second.lower;
    const double s1 = it->second.upper;
    if (s1 - s0 < ShelfMetrics::stripLength(int(turn->items.size()), layout_.cardLength()) - 1) return r;
    revealDeck_.reset();
    const double overshoot = (s1 + margin) - range_.upper;
    if (overshoot > 0) {
        const double room = std::max(0.0, (s0 - margin) - range_.lower);
        r.revealBy = std::min(room, overshoot);
    }
    return r;
}

}  // namespace vireko
