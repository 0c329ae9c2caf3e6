// The message of a hide or delete waiting out its undo window: a dark capsule with the message (cut in the
// middle when too long) and an Undo button, 10 pt from the drawer's top for the pill on the bottom edge and
// from its bottom elsewhere. It slides in from and out toward that edge (fades only under reduce motion).
#pragma once

#include "app/canvas/Animated.h"
#include "app/canvas/Node.h"

#include <functional>
#include <optional>

namespace vireko {

class ChipButton;

class HideToast : public Node {
public:
    static constexpr double maxWidth = 320;
    static constexpr double height = 28;
    static constexpr double edgeGap = 10;

    HideToast(FrameDriver& driver, std::function<void()> undo);

    // The pending command's message, or none when nothing waits; a change inside an AnimationScope slides.
    void setMessage(const std::optional<QString>& message);
    void setOnTop(bool onTop);
    bool onTop() const { return onTop_; }
    // The capsule, none while no message shows (a leaving one is a ghost).
    Node* capsule() const;
    QString shownText() const;

    void layout() override;
    // Only the capsule takes the pointer; the rest of the band lets it through to the body.
    bool contains(const QPointF& point) const override;

private:
    class Capsule;
    FrameDriver& driver_;
    std::function<void()> undo_;
    bool onTop_ = false;
    Capsule* capsule_ = nullptr;
};

}  // namespace vireko
