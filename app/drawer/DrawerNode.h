// One display's shelf drawn around the drawer content: the drawer surface growing out of the notch, the
// virtual notch or the pill, the rest line, the glow, the unread count beside the notch and the peek pile of
// a pill with its tap and drag. Every frame is computed from the fields below (DrawerGeometry does the
// shape); the animated ones move with the animation of the change that set them.
#pragma once

#include "app/canvas/Animated.h"
#include "app/canvas/CountRoll.h"
#include "app/canvas/Node.h"
#include "core/display/DisplayLayout.h"
#include "core/motion/DrawerGeometry.h"
#include "core/motion/Motion.h"
#include "core/model/PreferenceChoices.h"

#include <QImage>
#include <functional>
#include <optional>
#include <vector>

namespace vireko {

class DrawerNode : public Node {
public:
    // Only while the content is more than this revealed does it take the pointer.
    static constexpr double clickableReveal = 0.9;

    explicit DrawerNode(FrameDriver& driver);

    // Animated values.
    Animated progress;  // 0 closed, 1 open
    Animated trailing;  // room after the notch for the count badge
    Animated message;   // height of the message band of the open drawer
    Animated radius;    // the glow look
    Animated core;
    Animated glow;       // glow level
    Animated highlight;  // the rest line's brightness during a style pulse
    Animated cardDrag;   // drag offset of the peek pile toward its screen edge
    Animated peek;       // 1 while the peek pile is out
    Animated sink;       // 1 while a style change takes the shelf away
    Animated lit;        // 1 while the rest lines show their accent copy

    // Plain values, taking effect at once.
    std::optional<DisplayLayout> displayLayout;
    Size base;
    bool halo = true;
    int count = 0;
    // The badge's text follows `count` by rolling to it (a view that sets `count` alone draws it still).
    CountRoll countText;
    void rollCount();
    std::vector<std::optional<QImage>> peekImages;
    int peekCount = 0;
    PeekPileStyle pile = PeekPileStyle::fan;
    bool peeking = false;
    double restLevel = 0.75;
    // Empty: the desktop's setting.
    std::optional<bool> reduceMotion;

    std::function<void()> onCardTap;
    // Translation and predicted end translation of a peek-card drag, and whether it ended.
    std::function<void(QPointF translation, QPointF predicted, bool ended)> onCardDrag;

    // The drawer content: scaled from the screen edge, faded in, clipped to the drawer's shape.
    Node& content() { return *content_; }
    // Into how many bands, one a frame, the closed drawer takes the picture of content built before it opens.
    static constexpr int preparedBands = 6;
    // The geometry of the frame being drawn; none without a layout.
    std::optional<DrawerGeometry> geometry() const;
    // The geometry computed for the frame being drawn (by layout()).
    const std::optional<DrawerGeometry>& frameGeometry() const { return geometry_; }
    // Where the peek card target is, none while it is absent.
    std::optional<QRectF> cardTarget() const;

    void layout() override;
    void paint(QPainter& painter) override;
    void paintOver(QPainter& painter) override;

private:
    class ContentClip;
    class CardTarget;
    bool reduced() const { return reduceMotion.value_or(Motion::reduceMotion()); }
    Motion::GlowLook look() const { return {radius.value(), core.value()}; }
    QPointF sinkOffset() const;
    QPointF dragOffset() const;
    double swell() const;
    double level(bool litNow) const;
    bool holdsContent() const;

    std::optional<DrawerGeometry> geometry_;
    Node* clip_ = nullptr;
    Node* content_ = nullptr;
    Node* target_ = nullptr;
};

}  // namespace vireko
