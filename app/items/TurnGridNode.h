// One session group's turns as captioned sections of tiles in a vertical scroll area: a caption per turn
// and, unless the section is folded, its tiles in rows. Held at its top while nobody has scrolled it, so
// that arrivals are seen; a tap on empty space clears the item selection.
#pragma once

#include "app/canvas/Timeline.h"
#include "app/items/RailState.h"
#include "core/display/StripScroll.h"
#include "core/motion/Animation.h"
#include "core/views/ScrollTopPin.h"
#include "core/views/TurnGridLayout.h"

#include <map>

namespace vireko {

class Animated;
class TurnCaptionNode;

class TurnGridNode : public Node {
public:
    // `columns` 0: as many tiles of `thumb` wide as fit.
    TurnGridNode(const SessionGroup& group, QSizeF thumb, int columns, RailTileFactory tiles,
                 RailActions actions);
    ~TurnGridNode() override;

    // A touchpad that gives pixel deltas without phases (X11) counts as lifted after this quiet time.
    static constexpr double touchQuiet = 0.1;

    // A new state of the same group (the rail makes a new grid for another group).
    void apply(const RailState& state, int columns);
    const QString& groupID() const { return groupID_; }
    const ScrollTopPin& pin() const { return pin_; }
    // The resting offset, and the one drawn now (a settle back from past an end moves between them).
    double offset() const { return scroll_.offset(); }
    double shownOffset() const;
    double contentHeight() const { return contentHeight_; }
    const std::vector<TurnCaptionNode*>& captions() const { return captions_; }
    // The tiles made now: those of the items in view or near it, in the grid's order. Tiles are made as
    // their place scrolls near the view and dropped once it is far from it.
    const std::vector<Node*>& tiles() const { return tiles_; }
    // How far beyond the view tiles are made, and how far they are kept, in view heights.
    static constexpr double nearViews = 0.5;
    static constexpr double farViews = 1.5;

    void layout() override;
    void canvasChanged() override;
    bool wheel(const WheelEvent& event) override;
    bool pressed(const PointerEvent& event) override;
    void released(const PointerEvent& event) override;

private:
    class Slot;
    // One item's place and what its tile shows; the slot holds the tile only while it is near the view.
    struct Cell {
        Slot* slot = nullptr;
        ShelfItem item;
        RailTileLook look;
        QRectF rect;
    };
    // Captions and tiles move to their new places with `motion`; those that come or go fade (and slide).
    void rebuild(const Animation& motion = Animation::none());
    void showOffset(double offset);
    // Makes the tiles that came near the view and drops those far from it.
    void realize();
    void scrollIntoView(const QString& id);
    StripScroll::Limits limits() const;
    void scrollBy(const StripScroll::Input& input, double now);
    void liftTouch();
    void cancelLift();

    QString groupID_;
    SessionGroup group_;
    QSizeF thumb_;
    int columns_ = 0;
    RailTileFactory factory_;
    RailActions actions_;
    RailState state_;
    bool applied_ = false;
    // Laid out on a canvas at least once: only then do changes move anything.
    bool drawn_ = false;
    ScrollTopPin pin_;
    StripScroll scroll_;
    Node* content_ = nullptr;
    std::vector<TurnCaptionNode*> captions_;
    std::vector<Node*> tiles_;
    std::vector<Cell> cells_;
    // Every caption and tile by key ("turn:" or "item:" and the id), kept across rebuilds.
    std::map<QString, Slot*> slots_;
    // Whether each turn's caption was last shown folded, to turn its chevron along with a fold.
    std::map<QString, bool> foldedShown_;
    // Runs the frame clock while a settle moves the content.
    std::unique_ptr<Animated> settleClock_;
    Timeline* timeline_ = nullptr;
    Timeline::Id liftTimer_ = 0;
    double contentHeight_ = 0;
    double builtWidth_ = -1;
};

}  // namespace vireko
