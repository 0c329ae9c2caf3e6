// One turn of the turn stacks as a deck of cards: stacked, the top card lies flat with the cards behind it
// peeking out tilted; fanned, the cards lie side by side along the strip. Below stands the turn's caption,
// at the corner a badge counts the cards. The deck follows the shelf's fan decision: it deals all its cards
// at once, spreads on the next turn of the event loop, and after folding back drops the extra cards again
// once the fold has had its time. The pointer over a stacked deck lifts its cards a little further apart.
#pragma once

#include "app/canvas/Timeline.h"
#include "app/items/StacksState.h"
#include "core/motion/Motion.h"
#include "core/views/DeckLayout.h"

#include <memory>
#include <vector>

namespace vireko {

class Animated;
class TipAnchor;
struct TipFit;

class DeckNode : public Node {
public:
    // `onFan` hears whether the deck is fanned whenever that changes, and when it first shows fanned.
    DeckNode(const Turn& turn, bool vertical, DeckCardFactory cards, StacksActions actions,
             std::function<void(bool fanned)> onFan);
    ~DeckNode() override;

    // Comes into the strip with a transition (the deck must be on a canvas).
    void enter(const Transition& transition, const Animation& animation);

    // The turn and the shelf's state; `cardsBuilt` whether the deck draws its cards at all.
    void apply(const Turn& turn, const StacksState& state, bool cardsBuilt);

    const Turn& turn() const { return turn_; }
    const DeckLayout& deckLayout() const { return layout_; }
    bool fanned() const { return fanned_; }
    bool dealt() const { return dealt_; }
    bool lifted() const;
    double spread() const;
    // The drawn cards (each in the slot that places it), top card first, and the ids they show.
    std::vector<Node*> cards() const;
    QStringList cardIDs() const;
    // The deck's length along the strip now, and its whole size with the caption.
    double length() const;
    QSizeF size() const;
    // The whole size of a deck of `count` cards spread by `spread`, with its caption.
    static QSizeF sizeOf(const DeckLayout& layout, int count, double spread);
    static double captionTop(bool vertical, double length);
    // Nothing moves in the deck: no spread, lift, entrance or undeal under way.
    bool settled() const;

    // At rest, neither hovered nor pressed, its cards still: drawn from one picture while it scrolls.
    bool restsAsPicture() const override;
    void layout() override;
    void paintOver(QPainter& painter) override;
    void canvasChanged() override;
    void hoverChanged(bool inside) override;
    bool pressed(const PointerEvent& event) override;
    void released(const PointerEvent& event) override;

private:
    struct Card {
        QString id;
        Node* slot = nullptr;
        Node* node = nullptr;
        bool showsTip = false;
    };
    void fanChanged(bool fanned);
    void spreadOut();
    void foldBack();
    void undealIfFolded();
    void liftChanged(bool lifted);
    void setSpread(double target, bool animated);
    void rebuildCards();
    // Runs `work` on a later turn of the canvas's timeline unless the deck has gone; at once off a canvas.
    void later(double seconds, std::function<void()> work);
    DeckCardLook lookOf(int index, const ShelfItem& item) const;
    QRectF deckRect() const;
    QRectF captionRect() const;
    bool captionWraps() const;

    Turn turn_;
    DeckLayout layout_;
    DeckCardFactory factory_;
    StacksActions actions_;
    std::function<void(bool)> onFan_;
    StacksState state_;
    bool applied_ = false;
    bool built_ = false;
    bool fanned_ = false;
    bool dealt_ = false;
    bool hovering_ = false;
    bool wasLifted_ = false;
    bool pressing_ = false;
    double spreadAtRest_ = 0;
    std::unique_ptr<Animated> spread_;
    std::unique_ptr<Animated> lift_;
    std::unique_ptr<Animated> entering_;
    Transition transition_;
    std::vector<Card> cards_;
    // Raised to cancel the pending undeal step.
    int undealGeneration_ = 0;
    bool undealPending_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::shared_ptr<TipFit> captionFit_;
    TipAnchor* anchor_ = nullptr;
    Node* captionLabel_ = nullptr;
};

}  // namespace vireko
