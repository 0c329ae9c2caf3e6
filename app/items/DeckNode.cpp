/*
 * Draws a turn as cards placed by two blended values: spread, from 0 stacked to 1 side by side,
 * and lift, from 0 to 1 under the pointer. New state comes in through apply(), which settles the
 * fan decision first, then rebuilds the card nodes, then the lift. layout() turns the current
 * values into card transforms, and paintOver() adds the brightening, the badge and the caption on
 * top. The animated values exist only once the deck has been on a canvas; before that the rest
 * values stand in and delayed steps run at once.
 */
#include "app/items/DeckNode.h"

#include "app/canvas/TextCache.h"
#include "app/canvas/Animated.h"
#include "app/canvas/AnimationScope.h"
#include "app/canvas/Canvas.h"
#include "app/canvas/ShelfStyle.h"
#include "app/drawer/ShelfTips.h"
#include "app/drawer/ShelfView.h"
#include "core/motion/Motion.h"
#include "core/motion/ShelfMetrics.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vireko {

namespace {

// Takes the larger of the fixed caption height and the font's own height rounded up, so that a
// tall font is not cut. Sizes, caption rectangles and the two-line drawing all use this one value
// and must agree on it.
double captionLine()
{
    // The caption font is fixed for the program's life.
    static const double line =
        std::max(ShelfMetrics::captionHeight, std::ceil(QFontMetricsF(ShelfStyle::captionFont()).height()));
    return line;
}

// Places one card in the deck. It backs the card with the drawer's black, so that a card whose fill is
// see-through (a placeholder, a picture still loading) hides the cards behind it as a real card would.
class CardSlot final : public Node {
public:
    CardSlot() { setOverflows(true); }
    void paint(QPainter& p) override
    {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(bounds(), ShelfStyle::cardCorner, ShelfStyle::cardCorner);
    }
};

}  // namespace

DeckNode::DeckNode(const Turn& turn, bool vertical, DeckCardFactory cards, StacksActions actions,
                   std::function<void(bool)> onFan)
    : turn_(turn),
      layout_{vertical},
      factory_(std::move(cards)),
      actions_(std::move(actions)),
      onFan_(std::move(onFan)),
      captionFit_(std::make_shared<TipFit>())
{
    setOverflows(true);
    // The tilted cards behind the top one and the selection ring reach this far past the deck's frame.
    setCachedAtRest(16);
    anchor_ = &add<TipAnchor>();
    captionLabel_ = &add<Node>();
    // The label only carries the caption's accessible name and frame; the visible text is painted
    // in paintOver().
    captionLabel_->setAcceptsPointer(false);
    setAccessibleRole(QAccessible::Grouping);
}

DeckNode::~DeckNode()
{
    *alive_ = false;
    // The cards go while the factory, and the host it keeps alive for them, are still here.
    cards_.clear();
    // The base class's destructor runs after this class's members are gone, so children left to it
    // would outlive the factory.
    removeChildren();
}

// Off a canvas the work runs before this call returns, whatever the delay, so callers must set the
// state it reads or clears beforehand.
void DeckNode::later(double seconds, std::function<void()> work)
{
    Canvas* c = canvas();
    if (!c) {
        work();
        return;
    }
    // The work captures the deck itself. The flag covers the time inside the destructor, when the
    // pointer can still be locked; the weak pointer covers the time after it.
    std::weak_ptr<bool> alive = alive_;
    c->timeline().after(seconds, [alive, work = std::move(work)] {
        if (auto a = alive.lock(); a && *a) work();
    });
}

double DeckNode::spread() const
{
    return spread_ ? spread_->value() : spreadAtRest_;
}

// The fan decision counts here, not the animated spread, so the lift starts to fall as soon as a
// deck is told to fan.
bool DeckNode::lifted() const
{
    return hovering_ && !state_.hoverFrozen && !fanned_;
}

double DeckNode::length() const
{
    return layout_.length(int(turn_.items.size()), spread());
}

double DeckNode::captionTop(bool vertical, double length)
{
    const double cards = vertical ? length : ShelfMetrics::cardSize.height;
    return cards + ShelfMetrics::captionGap;
}

// Only a horizontal deck gets a second line. size() still reserves one, so hovering does not
// resize the deck and the extra line runs past its frame.
bool DeckNode::captionWraps() const
{
    return lifted() && !layout_.vertical;
}

QSizeF DeckNode::size() const
{
    return sizeOf(layout_, int(turn_.items.size()), spread());
}

QSizeF DeckNode::sizeOf(const DeckLayout& layout, int count, double spread)
{
    const double l = layout.length(count, spread);
    const Size card = layout.cardSize();
    const double below = captionLine();
    if (layout.vertical) return QSizeF(card.width, captionTop(true, l) + below);
    return QSizeF(l, captionTop(false, l) + below);
}

// A spread that rests anywhere but exactly at 0 or 1 does not count as rest.
bool DeckNode::restsAsPicture() const
{
    const double s = spread();
    if (!settled() || hovering_ || pressing_ || (s != 0 && s != 1)) return false;
    return std::none_of(cards_.begin(), cards_.end(), [](const Card& k) { return k.node && k.node->isAnimating(); });
}

// A pending undeal counts as movement because it will still take cards away after the fold itself
// has stopped.
bool DeckNode::settled() const
{
    const bool spreading = spread_ && spread_->isMoving();
    const bool lifting = lift_ && lift_->isMoving();
    return !spreading && !lifting && !entering_ && !undealPending_;
}

// The cards' area without the caption: it places the badge and decides which presses the deck
// takes.
QRectF DeckNode::deckRect() const
{
    const Size f = layout_.frame(int(turn_.items.size()), spread());
    return QRectF(0, 0, f.width, f.height);
}

QRectF DeckNode::captionRect() const
{
    const double top = captionTop(layout_.vertical, length());
    const double width = layout_.vertical ? frame().width() : length();
    const double lines = captionWraps() ? 2 : 1;
    return QRectF(0, top, std::max(0.0, width), captionLine() * lines);
}

// Reads the stored state and the current spread, so both must be up to date before cards are
// rebuilt.
DeckCardLook DeckNode::lookOf(int index, const ShelfItem& item) const
{
    DeckCardLook look;
    look.selected = state_.selectedItemID == item.id;
    look.dot = state_.hasDot(item);
    look.showsTip = index == 0 || spread() == 1;
    look.display = state_.display;
    return look;
}

void DeckNode::apply(const Turn& turn, const StacksState& state, bool cardsBuilt)
{
    // A state that changes nothing the deck shows (the drawer opening, another deck's selection) leaves its
    // cards and its picture alone.
    const auto sameLook = [&](const ShelfItem& item) {
        // Compares what each item shows, not the selected id itself: a selection moving between
        // two items of other decks gives false on both sides here and changes nothing.
        return (state.selectedItemID == item.id) == (state_.selectedItemID == item.id) &&
               state.hasDot(item) == state_.hasDot(item);
    };
    if (applied_ && cardsBuilt == built_ && turn == turn_ && state.isFanned(turn) == fanned_ &&
        state.hoverFrozen == state_.hoverFrozen && state.display == state_.display &&
        std::all_of(turn.items.begin(), turn.items.end(), sameLook)) {
        // The new state is kept even so, since later looks and dot counts are read from it.
        state_ = state;
        return;
    }
    turn_ = turn;
    state_ = state;
    built_ = cardsBuilt;
    const bool fanned = state.isFanned(turn);
    const int dots = state.dotCount(turn.items);
    const qint64 n = turn.items.size();
    setAccessibleName(dots > 0 ? QStringLiteral("%1 items, %2 new").arg(n).arg(qint64(dots))
                               : QStringLiteral("%1 items").arg(n));
    captionLabel_->setAccessibleName(QStringLiteral("Prompt: ") + turn.caption());
    if (!applied_) {
        applied_ = true;
        fanned_ = fanned;
        if (fanned) {
            // A deck that comes on screen fanned (a one-card deck, the selection's) is at once spread.
            if (onFan_) onFan_(true);
            dealt_ = true;
            setSpread(1, false);
        }
    } else if (fanned != fanned_) {
        // Set before the fan steps are started, because each of them checks it again when it runs.
        fanned_ = fanned;
        if (onFan_) onFan_(fanned);
        fanChanged(fanned);
    }
    rebuildCards();
    // The fan decision or a hover freeze may have changed the lift without any pointer movement.
    const bool nowLifted = lifted();
    if (nowLifted != wasLifted_) liftChanged(nowLifted);
    update();
}

void DeckNode::fanChanged(bool fanned)
{
    if (undealPending_) {
        // Makes the waiting undeal step stale. If a fold took generation 1 and the deck fans and
        // folds again quickly, the first timer finds a higher number and returns; otherwise it
        // would drop the cards in the middle of the second fold.
        ++undealGeneration_;
        undealPending_ = false;
    }
    if (fanned) {
        dealt_ = true;
        // The extra cards must exist before the spread starts, or there would be nothing to move
        // out from behind the top ones.
        rebuildCards();
        later(0, [this] { spreadOut(); });
    } else {
        later(0, [this] { foldBack(); });
    }
}

void DeckNode::spreadOut()
{
    // A fold may have arrived between scheduling and running; then this step does nothing.
    if (fanned_) setSpread(1, true);
}

void DeckNode::foldBack()
{
    if (fanned_) return;
    setSpread(0, true);
    const int generation = ++undealGeneration_;
    // Must come before the call below: off a canvas the undeal runs inside it and clears the flag,
    // which would otherwise stay set and keep the deck from ever settling.
    undealPending_ = true;
    later(Motion::deckSpread(), [this, generation] {
        if (generation != undealGeneration_) return;
        undealIfFolded();
    });
}

void DeckNode::undealIfFolded()
{
    undealPending_ = false;
    if (fanned_) return;
    dealt_ = false;
    rebuildCards();
    update();
}

void DeckNode::setSpread(double target, bool animated)
{
    // Recorded even without an animation, so that canvasChanged() can start one from the right
    // place.
    spreadAtRest_ = target;
    if (!spread_) return;
    if (animated)
        spread_->animate(target, Motion::foldSpring2());
    else
        spread_->jump(target);
    update();
}

void DeckNode::liftChanged(bool lifted)
{
    wasLifted_ = lifted;
    if (lift_) lift_->animate(lifted ? 1 : 0, Motion::deal());
    // A lift hints that the deck may soon fan, so the items beyond the stacked ones are announced
    // ahead. A dealt deck already has their cards.
    if (lifted && !dealt_ && actions_.prefetch && turn_.items.size() > DeckLayout::stackedCards) {
        const Size c = layout_.cardSize();
        actions_.prefetch(turn_.items.mid(DeckLayout::stackedCards), QSizeF(c.width, c.height));
    }
    update();
}

// Matches cards to items by id and keeps a card when it can take the new look in place, so that
// unchanged cards are not built again. Cards that no item claims are removed.
void DeckNode::rebuildCards()
{
    const int want = DeckLayout::drawn(int(turn_.items.size()), built_, dealt_);
    const Size c = layout_.cardSize();
    std::vector<Card> next;
    next.reserve(std::size_t(want));
    for (int i = 0; i < want; ++i) {
        const ShelfItem& item = turn_.items[i];
        const DeckCardLook look = lookOf(i, item);
        auto found = std::find_if(cards_.begin(), cards_.end(), [&](const Card& k) { return k.id == item.id; });
        // A null slot marks a card already claimed, so a second item with the same id gets a card
        // of its own. A changed tip flag forces a new card.
        if (found != cards_.end() && found->slot && found->showsTip == look.showsTip &&
            restyleDeckCard(*found->node, look)) {
            next.push_back(*found);
            found->slot = nullptr;
            continue;
        }
        if (found != cards_.end() && found->slot) {
            take(*found->slot);
            found->slot = nullptr;
        }
        // Holds its own copy of the item, since the turn's list may be replaced while the card
        // lives.
        auto tap = [this, item](int count) {
            if (actions_.deckClicked) actions_.deckClicked(turn_, item, count);
        };
        // The slot carries the card's place in the deck; the card keeps its own transform (its press).
        auto slot = std::make_unique<CardSlot>();
        Node& card = factory_ ? slot->insert(factory_(item, QSizeF(c.width, c.height), look, tap), 0)
                              : slot->add<Node>();
        card.setFrame(QRectF(0, 0, c.width, c.height));
        Node& ref = insert(std::move(slot), 0);
        next.push_back(Card{item.id, &ref, &card, look.showsTip});
    }
    for (const Card& k : cards_)
        if (k.slot) take(*k.slot);
    cards_ = std::move(next);
    // Drawn from the last to the first, so that the top card lies on top.
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        // With three cards, card 0 goes to child position 2, card 1 to 1 and card 2 to 0. The
        // cards thus fill the first positions, and the tip anchor and caption label stay after
        // them.
        std::unique_ptr<Node> node = take(*cards_[i].slot);
        cards_[i].slot = &insert(std::move(node), cards_.size() - 1 - i);
    }
}

std::vector<Node*> DeckNode::cards() const
{
    std::vector<Node*> out;
    for (const Card& k : cards_) out.push_back(k.slot);
    return out;
}

QStringList DeckNode::cardIDs() const
{
    QStringList out;
    for (const Card& k : cards_) out.append(k.id);
    return out;
}

void DeckNode::canvasChanged()
{
    if (!canvas()) return;
    // Created once, from the resting value, so a deck fanned before it had a canvas appears spread
    // without moving.
    if (!spread_) spread_ = std::make_unique<Animated>(driver(), spreadAtRest_);
    if (!lift_) lift_ = std::make_unique<Animated>(driver(), lifted() ? 1 : 0);
    anchor_->configure({turn_.caption(), std::nullopt, ShelfStyle::captionFont()}, {captionFit_}, QPointF(),
                       TipAnchor::Edge::top, true, shelfTips(*this));
}

void DeckNode::enter(const Transition& transition, const Animation& animation)
{
    // Without a canvas or a real animation the deck simply stands in its place.
    if (!canvas() || animation.kind == Animation::Kind::none) return;
    transition_ = transition;
    entering_ = std::make_unique<Animated>(driver(), 0);
    entering_->animate(1, animation);
}

void DeckNode::layout()
{
    if (entering_) {
        const double t = entering_->value();
        // Only the opacity is clamped; the offset may overshoot with the animation. With an offset
        // of 20, a value of 0.25 gives a quarter of the opacity and a shift of 15.
        setOpacity(transition_.fade ? std::clamp(t, 0.0, 1.0) : 1);
        setTransform(QTransform::fromTranslate(0, transition_.offsetY * (1 - t)));
        if (!entering_->isMoving()) {
            entering_.reset();
            setOpacity(1);
            setTransform(QTransform());
        }
    }
    const double s = spread();
    const double lift = lift_ ? lift_->value() : (lifted() ? 1 : 0);
    const Size c = layout_.cardSize();
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        // Each place is a blend of the unlifted and lifted layouts: 10 and 16 along the strip at
        // lift 0.5 give 13.
        const DeckLayout::Card rest = layout_.card(int(i), s, false);
        const DeckLayout::Card up = layout_.card(int(i), s, true);
        const double along = rest.along + (up.along - rest.along) * lift;
        const double against = rest.against + (up.against - rest.against) * lift;
        const double degrees = rest.degrees + (up.degrees - rest.degrees) * lift;
        QTransform t;
        if (layout_.vertical) {
            t.translate(against, along);
            // Turns the card about its top right corner: the shift pair brings that corner to the
            // origin and back, and the operation written last acts first.
            t.translate(c.width, 0);
            t.rotate(-degrees);
            t.translate(-c.width, 0);
        } else {
            t.translate(along, against);
            // Here the pivot is the bottom left corner, and the tilt runs the other way.
            t.translate(0, c.height);
            t.rotate(degrees);
            t.translate(0, -c.height);
        }
        Node& slot = *cards_[i].slot;
        slot.setFrame(QRectF(0, 0, c.width, c.height));
        slot.setTransform(t);
        // Taken from the unlifted layout, so a lift does not change which cards receive the
        // pointer.
        slot.setAcceptsPointer(rest.hits);
    }
    // Cards behind the top one offer their tip only once the deck lies fully spread; at rest the look is
    // brought up to date.
    if (!(spread_ && spread_->isMoving())) {
        bool stale = false;
        for (std::size_t i = 0; i < cards_.size(); ++i)
            stale = stale || cards_[i].showsTip != (i == 0 || s == 1);
        // The rebuilt cards take their flags from the same test, so the next layout finds none
        // stale and the rebuild does not repeat.
        if (stale) rebuildCards();
    }
    const QRectF caption = captionRect();
    // The same room for the dot as in paintOver(), so the tip's anchor covers the text as drawn.
    const double dotRoom = state_.dotCount(turn_.items) > 0 ? ShelfMetrics::dotSize + ShelfMetrics::rowSpacing : 0;
    const QRectF text(caption.x() + dotRoom, caption.y(), std::max(0.0, caption.width() - dotRoom), caption.height());
    captionFit_->measure(turn_.caption(), ShelfStyle::captionFont(), text.width(), captionWraps() ? 2 : 1);
    anchor_->setFrame(text);
    captionLabel_->setFrame(text);
}

void DeckNode::paintOver(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    const double s = spread();
    const double lift = lift_ ? lift_->value() : (lifted() ? 1 : 0);
    // The top card brightens while lifted.
    if (!cards_.empty() && lift > 0) {
        const Size c = layout_.cardSize();
        p.setPen(Qt::NoPen);
        p.setBrush(ShelfStyle::white(DeckLayout::liftedBrightness * lift));
        p.drawRoundedRect(QRectF(0, 0, c.width, c.height), ShelfStyle::cardCorner, ShelfStyle::cardCorner);
    }
    // The count badge fades as the deck spreads.
    if (s < 1) {
        const QString count = QString::number(turn_.items.size());
        // Never narrower than it is high, so a short count sits in a circle and a longer one in a
        // pill.
        const double w = std::max(ShelfMetrics::countBadgeSize,
                                  std::ceil(TextCache::tabularWidth(ShelfStyle::countFont(), count)) +
                                      2 * ShelfMetrics::countBadgePadding);
        const QRectF deck = deckRect();
        const QRectF badge(deck.right() - ShelfMetrics::countBadgeInset - w,
                           deck.bottom() - ShelfMetrics::countBadgeInset - ShelfMetrics::countBadgeSize, w,
                           ShelfMetrics::countBadgeSize);
        p.save();
        // Multiplied into the painter's opacity, so a fade already in effect is kept: spread 0.25
        // leaves the badge at 0.75 of it.
        p.setOpacity(p.opacity() * (1 - s));
        p.setPen(Qt::NoPen);
        p.setBrush(ShelfStyle::labelBackground());
        p.drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
        TextCache::drawTabular(p, badge, Qt::AlignCenter, ShelfStyle::countFont(), Qt::white, count);
        p.restore();
    }
    // The caption: the new dot, then the prompt's text cut at its end.
    const QRectF caption = captionRect();
    const int dots = state_.dotCount(turn_.items);
    double x = caption.x();
    if (dots > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(ShelfStyle::accent());
        p.drawEllipse(QRectF(x, caption.y() + 4, ShelfMetrics::dotSize, ShelfMetrics::dotSize));
        x += ShelfMetrics::dotSize + ShelfMetrics::rowSpacing;
    }
    const QRectF text(x, caption.y(), std::max(0.0, caption.right() - x), caption.height());
    const QFont font = ShelfStyle::captionFont();
    const QColor pen = dots > 0 || lifted() ? ShelfStyle::secondaryText() : ShelfStyle::tertiaryText();
    // Line breaks and runs of spaces in the prompt become single spaces before it is measured and
    // cut.
    const QString full = turn_.caption().simplified();
    if (captionWraps()) {
        // Two lines: the first as far as it goes at a word, the rest cut at its end.
        const int n = TextCache::firstLineLength(ShelfStyle::captionFont(), full, text.width());
        // For "fix the login page" with a first line of 8 characters, the head is "fix the" and
        // the tail "login page"; trimming drops the space at the break.
        const QString head = full.left(n).trimmed();
        const QString tail = full.mid(n).trimmed();
        const double lh = captionLine();
        TextCache::drawText(p, QRectF(text.x(), text.y(), text.width(), lh), Qt::AlignLeft | Qt::AlignTop, font,
                            pen, head);
        if (!tail.isEmpty())
            TextCache::drawText(p, QRectF(text.x(), text.y() + lh, text.width(), lh), Qt::AlignLeft | Qt::AlignTop,
                                font, pen, TextCache::elided(font, tail, Qt::ElideRight, text.width()));
    } else {
        TextCache::drawText(p, text, Qt::AlignLeft | Qt::AlignTop, font, pen,
                            TextCache::elided(font, full, Qt::ElideRight, text.width()));
    }
}

void DeckNode::hoverChanged(bool inside)
{
    hovering_ = inside;
    const bool nowLifted = lifted();
    // Entering a fanned or frozen deck changes the hover but not the lift, so only a real
    // difference starts the animation.
    if (nowLifted != wasLifted_) liftChanged(nowLifted);
}

bool DeckNode::pressed(const PointerEvent& event)
{
    if (event.button != Qt::LeftButton || !deckRect().contains(event.position)) return false;
    pressing_ = true;
    return true;
}

void DeckNode::released(const PointerEvent& event)
{
    const bool was = pressing_;
    // Cleared before the checks, so a release outside the cards also ends the press.
    pressing_ = false;
    if (!was || !deckRect().contains(event.position)) return;
    // Only a fully stacked deck opens as a click on its top item. Spread or still moving, even
    // slightly, a click beside the cards clears the selection.
    if (spread() == 0 && !turn_.items.isEmpty()) {
        if (actions_.deckClicked) actions_.deckClicked(turn_, turn_.items.first(), 1);
    } else if (actions_.clearSelection) {
        actions_.clearSelection();
    }
}

}  // namespace vireko
