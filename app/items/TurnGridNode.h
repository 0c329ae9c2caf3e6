// One session group's turns as captioned sections of tiles in a vertical scroll area: a caption per turn
// and, unless the section is folded, its tiles in rows. Held at its top while nobody has scrolled it, so
// that arrivals are seen; a tap on empty space clears the item selection.
#pragma once

#include "app/items/RailState.h"
#include "core/display/StripScroll.h"
#include "core/views/ScrollTopPin.h"
#include "core/views/TurnGridLayout.h"

namespace vireko {

class TurnCaptionNode;

class TurnGridNode : public Node {
public:
    // `columns` 0: as many tiles of `thumb` wide as fit.
    TurnGridNode(const SessionGroup& group, QSizeF thumb, int columns, RailTileFactory tiles,
                 RailActions actions);

    // A new state of the same group (the rail makes a new grid for another group).
    void apply(const RailState& state, int columns);
    const QString& groupID() const { return groupID_; }
    const ScrollTopPin& pin() const { return pin_; }
    double offset() const { return scroll_.offset(); }
    double contentHeight() const { return contentHeight_; }
    const std::vector<TurnCaptionNode*>& captions() const { return captions_; }
    const std::vector<Node*>& tiles() const { return tiles_; }

    void layout() override;
    bool wheel(const WheelEvent& event) override;
    bool pressed(const PointerEvent& event) override;
    void released(const PointerEvent& event) override;

private:
    void rebuild();
    void showOffset(double offset);
    void scrollIntoView(const QString& id);
    StripScroll::Limits limits() const;

    QString groupID_;
    SessionGroup group_;
    QSizeF thumb_;
    int columns_ = 0;
    RailTileFactory factory_;
    RailActions actions_;
    RailState state_;
    bool applied_ = false;
    ScrollTopPin pin_;
    StripScroll scroll_;
    Node* content_ = nullptr;
    std::vector<TurnCaptionNode*> captions_;
    std::vector<Node*> tiles_;
    std::vector<QString> tileIDs_;
    double contentHeight_ = 0;
    double builtWidth_ = -1;
};

}  // namespace vireko
