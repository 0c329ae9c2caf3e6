// The turn-stacks arrangement: every session a short run along one strip, its chip and then one deck per
// turn, across a wide drawer or down a side one. The strip scrolls in a drag scroller; only the decks near
// the visible span are made at all (the rest only take their room), and only those build their cards;
// the items shown are reported for the seen marks (all of a fanned
// deck, the top card of a stacked one); the selected item and a freshly opened deck are scrolled into view
// once their deck has spread out.
#pragma once

#include "app/drawer/DrawerContent.h"
#include "app/items/StacksState.h"
#include "core/views/TurnStacksPlan.h"

#include <map>
#include <memory>
#include <vector>

namespace vireko {

class DeckNode;
class DragScrollerNode;
class SessionChipNode;

class TurnStacksNode : public Node, public HeaderSlot {
public:
    TurnStacksNode(bool vertical, StacksActions actions, DeckCardFactory cards = {});
    ~TurnStacksNode() override;

    void apply(const StacksState& state);
    // The compact header above the vertical strip.
    void setHeader(std::unique_ptr<Node> header) override;

    bool vertical() const { return vertical_; }
    const TurnStacksPlan& plan() const { return plan_; }
    DragScrollerNode& scroller() const { return *scroller_; }
    Node* header() const { return header_; }
    // The deck made for a turn: only those near the visible span (and the pinned ones) are made.
    DeckNode* deck(const QString& turn) const;
    std::vector<DeckNode*> decks() const;
    SessionChipNode* chip(const QString& session) const;
    int separatorCount() const;
    // The ids last reported as shown.
    const IdSet& reportedVisible() const { return reported_; }

    void layout() override;

private:
    class Strip;
    class Separator;
    // One element of the strip in order: a separator or a chip (always made), or a deck (made only near
    // the view; until then it takes the room of its deck at rest).
    struct Element {
        enum Kind { separator, chip, deck } kind = separator;
        QString id;
        Node* node = nullptr;
        qsizetype group = 0;
        qsizetype turn = 0;
        double restLength = 0;
        // The state a made deck was last given, and whether it was to build its cards.
        std::uint64_t appliedVersion = 0;
        bool appliedWanted = false;
    };
    void rebuild();
    void handle(const TurnStacksPlan::Report& report);
    // Makes the decks that came near the view, drops those that left it at rest, and hands the made
    // ones the state and whether they build their cards.
    void refreshCards();
    const Turn& turnOf(const Element& element) const;
    void flush();
    void later(std::function<void()> work);
    TurnStacksPlan::Shelf shelf() const;

    bool vertical_ = false;
    StacksActions actions_;
    DeckCardFactory cards_;
    StacksState state_;
    // Counts the states applied, so that a deck is handed each one once.
    std::uint64_t stateVersion_ = 0;
    TurnStacksPlan plan_;
    Node* header_ = nullptr;
    DragScrollerNode* scroller_ = nullptr;
    std::map<QString, DeckNode*> decks_;
    std::map<QString, SessionChipNode*> chips_;
    // The strip's elements as last built, and what each chip shows.
    std::vector<Element> elements_;
    QStringList keys_;
    // Turns new to a strip already built on an open drawer: their decks slide in when made.
    IdSet arrivals_;
    std::map<QString, QString> chipSignatures_;
    // Reports wait for the next turn of the event loop: they reach the shelf model, which may rebuild us.
    std::optional<IdSet> visible_;
    IdSet reported_;
    std::optional<double> scrollBy_;
    bool revealDeck_ = false;
    bool flushQueued_ = false;
    // The strip has been built once: later arrivals slide in.
    bool built_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vireko
