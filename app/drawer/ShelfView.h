// One display's shelf: the drawer drawing around the drawer content, and the short-lived visual state the
// shelf model does not keep: the glow level, the count badge's room, the peek pile, the dragged peek card,
// the rest line's highlight and the staged animations that drive them (arrival pulse, badge pop, style
// pulse, peek show and hide). It reacts to the shelf values handed to apply(), under the caller's animation.
#pragma once

#include "app/canvas/Node.h"
#include "app/canvas/StagedTask.h"
#include "app/drawer/DrawerContent.h"
#include "app/drawer/DrawerNode.h"
#include "app/drawer/ShelfHeader.h"
#include "core/display/DisplayLayout.h"
#include "core/model/PreferenceChoices.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vireko {

// What the shelf view reads of the shelf model, for its display.
struct ShelfViewInput {
    // The display's entry of the model's layouts; none draws nothing.
    std::optional<DisplayLayout> layout;
    LayoutChoice layoutChoice = LayoutChoice::rail;
    // The message of a hide or delete waiting out its undo window: the drawer makes room for its band.
    std::optional<QString> pendingMessage;
    // The shelf has no groups to show, and why (the empty notice's inputs).
    bool groupsEmpty = true;
    EmptyShelf::State empty;
    std::optional<std::uint32_t> openScreen;
    ArrivalSignal signal = ArrivalSignal::glow;
    int signalUnread = 0;
    std::uint64_t arrivalTick = 0;
    GlowStrength glowStrength = GlowStrength::balanced;
    int glowPulses = 2;
    PeekPileStyle pillPile = PeekPileStyle::fan;
    bool styleSunk = false;
    std::uint64_t stylePulseTick = 0;
    std::optional<std::uint32_t> peekHovered;
    bool showsPillPreview = false;
    // The display's drawer content is built (the model's isDrawerOpen(on:)).
    bool drawerBuilt = false;
    // The model's countBadgeWidth: the badge's width for the count signal with unread items, else 0.
    double countBadgeWidth = 0;
    // What the header shows (its project cap follows the display style).
    ShelfHeader::Input header;
    // The latest arrival: how many items came, and the thumbnail files of its first items in order.
    int arrivalCount = 0;
    std::vector<QString> arrivalThumbnails;

    bool operator==(const ShelfViewInput&) const = default;
};

// What the view tells the shelf model.
struct ShelfViewHooks {
    std::function<void(bool peeking, std::uint32_t display)> setPeeking;
    std::function<void(std::uint32_t display)> peekTapped;
    std::function<void(std::uint32_t display)> clearVisibility;
    // What the drawer content's buttons run, and the views that fill it (the header by default).
    DrawerContent::Actions content;
    ShelfHeader::Actions header;
};

// The node that hosts a display's drawer content and tells everything inside which display it is on.
class TipCenter;
class TipLayer;

class ShelfDisplayNode : public Node {
public:
    explicit ShelfDisplayNode(std::uint32_t display) : display_(display) {}
    std::uint32_t display() const { return display_; }
    // The tip center the labels inside register with; none outside a shelf with tips.
    TipCenter* tips = nullptr;
    // Its children fill it.
    void layout() override;

private:
    std::uint32_t display_;
};

// The display a node belongs to: that of the nearest shelf around it, 0 (no display) outside every shelf.
std::uint32_t shelfDisplay(const Node& node);
// The tip center of the nearest shelf around a node, none outside every shelf.
TipCenter* shelfTips(const Node& node);

class ShelfView : public Node {
public:
    ShelfView(FrameDriver& driver, std::uint32_t display, ShelfViewHooks hooks = {});

    std::uint32_t display() const { return display_; }
    // Lays the tip layer of this display over the drawer and hands the center to the content's labels.
    void setTips(TipCenter* tips);
    TipLayer* tipLayer() const { return tipLayer_; }
    // Takes the model's current values; changes animate with the current AnimationScope (the panel opens
    // and closes the drawer inside its open and close animations), and the view's own reactions run.
    void apply(const ShelfViewInput& input);
    const ShelfViewInput& input() const { return input_; }

    DrawerNode& drawer() { return *drawer_; }
    // Where the drawer content goes: it holds the DrawerContent while the drawer is built.
    ShelfDisplayNode& contentHost() { return *host_; }
    DrawerContent* content() const { return content_; }

    // View state, for the panel and for tests.
    double glow() const { return drawer_->glow.value(); }
    double trailing() const { return drawer_->trailing.value(); }
    bool isPulsing() const { return pulsing_; }
    bool isStylePulsing() const { return stylePulsing_; }
    bool isPeeking() const { return peeking_; }
    int peekCount() const { return peekCount_; }
    const std::vector<std::optional<QImage>>& peekImages() const { return peekImages_; }
    bool isPeekEndPending() const { return peekTask_.isRunning(); }
    double restLevel() const;
    QString accessibilityLabel() const;

    // The peek card handlers the drawing calls.
    void cardTapped();
    void cardDragged(QPointF translation, QPointF predicted, bool ended);

    void layout() override;

private:
    void settleGlow(bool animated);
    void startPulse();
    void startStylePulse();
    void startPeek();
    void schedulePeekEnd(double seconds);
    void endPeek();
    void updateDrawer();
    void updateContent();
    ShelfHeader::Input headerInput() const;
    void applyHeaders(Node& node);

    std::uint32_t display_;
    ShelfViewHooks hooks_;
    ShelfViewInput input_;
    bool applied_ = false;
    DrawerNode* drawer_ = nullptr;
    ShelfDisplayNode* host_ = nullptr;
    DrawerContent* content_ = nullptr;
    TipLayer* tipLayer_ = nullptr;

    bool pulsing_ = false;
    bool stylePulsing_ = false;
    bool peeking_ = false;
    int peekCount_ = 0;
    std::vector<std::optional<QImage>> peekImages_;
    StagedTask flashTask_;
    StagedTask peekTask_;
    StagedTask styleTask_;
};

}  // namespace vireko
