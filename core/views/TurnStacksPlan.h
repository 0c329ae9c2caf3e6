// What the turn stacks decide besides drawing the strip: which decks build their cards (those near the
// visible span, plus the deck holding the selection and the one a click opened), which items count as
// shown (every item of a fanned deck, only the top card of a stacked one), and how far to scroll to bring
// the selected item or a freshly opened deck into view once it has spread out. A plain value fed with the
// shelf's groups and folds, the decks' measured spans and the visible span.
#pragma once

#include "core/model/ClosedRange.h"
#include "core/model/IdSet.h"
#include "core/shelf/CollapsedSections.h"
#include "core/shelf/DeckFan.h"
#include "core/shelf/ShelfGroups.h"
#include "core/views/DeckLayout.h"

#include <map>
#include <optional>

namespace vireko {

class TurnStacksPlan {
public:
    // Before any span is known the strip builds this many decks (and the pinned ones).
    static constexpr int builtBeforeWindow = 16;
    // Room kept around an item or deck brought into view.
    static constexpr double margin = 18;

    struct Shelf {
        QList<SessionGroup> groups;
        CollapsedSections collapsed;
        DeckFan fan;
        std::optional<QString> selectedItemID;
    };
    // What the strip is to do after a change; each part only when it is called for.
    struct Report {
        std::optional<IdSet> visible;
        // A scroll by this much (the selected item), or a reveal (the opened deck).
        std::optional<double> scrollBy;
        std::optional<double> revealBy;
        // The opened deck is to be revealed on the next turn of the event loop.
        bool revealDeckLater = false;
        bool builtChanged = false;
    };
    using Spans = std::map<QString, ClosedRange<double>>;

    explicit TurnStacksPlan(bool vertical) : layout_{vertical} {}

    const DeckLayout& deckLayout() const { return layout_; }
    const Shelf& shelf() const { return shelf_; }
    const Spans& spans() const { return spans_; }
    ClosedRange<double> range() const { return range_; }
    const std::optional<IdSet>& built() const { return built_; }
    const IdSet& fanned() const { return fanned_; }
    const std::optional<QString>& revealDeck() const { return revealDeck_; }
    const std::optional<QString>& revealItem() const { return revealItem_; }

    // The deck a click opened and the first visible deck holding the selected item.
    IdSet pinnedDecks() const;
    // The build window for the current span joined with `from`, plus the pinned decks; none before the
    // strip has a span.
    std::optional<IdSet> nearDecks(std::optional<ClosedRange<double>> from = std::nullopt) const;
    bool cardsBuilt(const QString& turn, const std::optional<IdSet>& near) const;
    IdSet visibleItems() const;

    // The shelf's new values; a change of selection or fan starts waiting to reveal.
    Report setShelf(const Shelf& shelf);
    // The decks present in the strip and their spans along its axis, all of them at once.
    Report framesChanged(const Spans& spans);
    Report rangeChanged(ClosedRange<double> range);
    // A deck reports whether it is fanned out.
    Report fanChanged(const QString& turn, bool fanned);
    // Runs the waiting deck reveal (queued by a frames change).
    Report revealOpenedDeck();

private:
    bool refreshBuilt(std::optional<ClosedRange<double>> from);
    std::optional<double> revealSelectedItem();
    bool fannedAll(const Turn& turn) const;

    DeckLayout layout_;
    Shelf shelf_;
    Spans spans_;
    ClosedRange<double> range_{0, 0};
    std::optional<IdSet> built_;
    IdSet fanned_;
    std::optional<QString> revealDeck_;
    std::optional<QString> revealItem_;
};

}  // namespace vireko
