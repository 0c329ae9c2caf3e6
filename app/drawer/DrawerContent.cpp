/*
 * Arranges the drawer's header, body and toast from the last Input. apply() stores the input and
 * rebuilds only the parts whose shape depends on what changed; layout() then places them from the
 * stored values and carries the running fade to the body. Header and bodies live in `column_`,
 * added before the toast. With a band of 0 there is no separate header, and the body receives one
 * instead.
 */
#include "app/drawer/DrawerContent.h"

#include "app/canvas/AnimationScope.h"
#include "app/drawer/HideToast.h"
#include "core/display/DisplayLayout.h"
#include "core/motion/Motion.h"
#include "core/motion/ShelfMetrics.h"

namespace vireko {

namespace {

// The empty body: the notice, below a header of its own for the side pills, which have no header band.
class EmptyBody final : public Node {
public:
    EmptyBody(std::unique_ptr<Node> header, EmptyShelf::State state, const DrawerContent::Actions& actions)
    {
        if (header) header_ = &insert(std::move(header), 0);
        notice_ = &add<EmptyShelf>(actions.clearFilters, actions.watchFolder);
        notice_->setState(state);
    }
    Node* header() const { return header_; }
    EmptyShelf& notice() const { return *notice_; }
    void layout() override
    {
        double top = 0;
        if (header_) {
            header_->setFrame(QRectF(0, ShelfMetrics::topInset, bounds().width(), DisplayLayout::topBand));
            top = ShelfMetrics::topInset + DisplayLayout::topBand;
        }
        // The height stops at 0 when the bounds are shorter than the header above.
        notice_->setFrame(QRectF(0, top, bounds().width(), std::max(bounds().height() - top, 0.0)));
    }

private:
    Node* header_ = nullptr;
    EmptyShelf* notice_ = nullptr;
};

}  // namespace

DrawerContent::DrawerContent(FrameDriver& driver, Actions actions) : driver_(driver), actions_(std::move(actions))
{
    column_ = &add<Node>();
    toast_ = &add<HideToast>(driver_, actions_.undo);
}

QRectF DrawerContent::headerRect() const
{
    // With a message of 40 on top and a bandTop of 8, the header starts at 48; with the message at
    // the bottom, at 8.
    const double top = (input_.messageOnTop ? input_.message : 0) + input_.bandTop;
    return QRectF(0, top, bounds().width(), input_.band);
}

QRectF DrawerContent::bodyRect() const
{
    // `bandTop` counts only when there is a band. For height 600, bandTop 8, band 30 and a message
    // of 40 at the bottom, the body runs from 38 to 560.
    const double top = (input_.messageOnTop ? input_.message : 0) + (input_.band > 0 ? input_.bandTop + input_.band : 0);
    const double bottom = bounds().height() - (input_.messageOnTop ? 0 : input_.message);
    return QRectF(0, top, bounds().width(), std::max(bottom - top, 0.0));
}

QRectF DrawerContent::messageRect() const
{
    if (input_.messageOnTop) return QRectF(0, 0, bounds().width(), input_.message);
    return QRectF(0, bounds().height() - input_.message, bounds().width(), input_.message);
}

void DrawerContent::apply(const Input& input)
{
    const Input old = input_;
    input_ = input;
    toast_->setOnTop(input.messageOnTop);
    // The toast slides with whatever animation the change of the pending command came in.
    toast_->setMessage(input.pendingMessage);
    // The kind matters as well as the band, because the header is built with that kind's leading
    // inset.
    if (!applied_ || old.band != input.band || old.kind != input.kind) rebuildHeader();
    // The empty body carries its own header only while the band is 0, so a band change rebuilds it
    // too.
    const bool replace = !applied_ || old.kind != input.kind || old.groupsEmpty != input.groupsEmpty ||
                         (input.groupsEmpty && old.band != input.band);
    if (replace) {
        // A switch between the notice and an arrangement folds in only where the drawer is open; a change of
        // kind fades with the animation it came in.
        const bool emptinessChanged = applied_ && old.groupsEmpty != input.groupsEmpty;
        // The first apply() never animates, and a closed drawer swaps notice and arrangement at
        // once.
        rebuildBody(applied_ && (!emptinessChanged || input.open));
    } else if (input.groupsEmpty) {
        if (auto* empty = dynamic_cast<EmptyBody*>(body_)) empty->notice().setState(input.empty);
    }
    applied_ = true;
    update();
}

void DrawerContent::rebuildHeader()
{
    if (header_) {
        column_->take(*header_);
        header_ = nullptr;
    }
    if (input_.band <= 0) return;
    // Without a factory a plain node stands in, so `header_` is set whenever there is a band.
    std::unique_ptr<Node> header =
        actions_.header ? actions_.header(false, ShelfMetrics::leadingInset(input_.kind)) : std::make_unique<Node>();
    header_ = &column_->insert(std::move(header), 0);
}

void DrawerContent::rebuildBody(bool animated)
{
    Animation animation = Animation::none();
    if (animated) {
        // `input_` is already new while `body_` is still the old one, so this must be worked out
        // before the swap. A notice on show with groupsEmpty now false gives true, and the change
        // folds.
        const bool emptiness = body_ && (dynamic_cast<EmptyBody*>(body_) != nullptr) != input_.groupsEmpty;
        // Otherwise the animation comes from the scope apply() was called in, or is none outside
        // one.
        animation = emptiness ? Motion::fold(true) : AnimationScope::current().value_or(Animation::none());
    }
    if (body_) column_->leave(*body_, Transition{true, 0}, animation);
    std::unique_ptr<Node> next;
    if (input_.groupsEmpty) {
        std::unique_ptr<Node> header;
        if (input_.band == 0) {
            const bool compact = input_.kind == ShelfLayoutKind::sideStacks;
            header = actions_.header ? actions_.header(compact, ShelfMetrics::leadingInset(input_.kind))
                                     : std::make_unique<Node>();
        }
        next = std::make_unique<EmptyBody>(std::move(header), input_.empty, actions_);
    } else {
        next = actions_.arrangement ? actions_.arrangement(input_.kind) : std::make_unique<Node>();
        // An arrangement that is no HeaderSlot gets no header, even with a band of 0.
        auto* slot = dynamic_cast<HeaderSlot*>(next.get());
        if (slot && input_.band == 0 && actions_.header)
            slot->setHeader(actions_.header(input_.kind == ShelfLayoutKind::sideStacks,
                                            ShelfMetrics::leadingInset(input_.kind)));
    }
    body_ = &column_->insert(std::move(next), column_->children().size());
    body_->setGroupOpacity(true);
    if (animation.kind != Animation::Kind::none) {
        // The new body fades in over the old one.
        auto fade = std::make_shared<Animated>(driver_, 0);
        fade->animate(1, animation);
        Node* body = body_;
        // Set right away, so the body does not show at full opacity before the next layout().
        body->setOpacity(fade->value());
        fadeIn_ = fade;
        fadeTarget_ = body;
    } else {
        // A new body without animation also ends the fade of the one before it.
        fadeIn_.reset();
        fadeTarget_ = nullptr;
    }
}

void DrawerContent::layout()
{
    column_->setFrame(bounds());
    if (header_) header_->setFrame(headerRect());
    const QRectF body = bodyRect();
    if (body_) body_->setFrame(body);
    // The target check keeps a fade from touching a body it was not started for. The opacity is
    // written before the test for movement, so the final value reaches the body before the fade is
    // dropped.
    if (fadeTarget_ == body_ && fadeIn_) {
        body_->setOpacity(fadeIn_->value());
        if (!fadeIn_->isMoving()) {
            fadeIn_.reset();
            fadeTarget_ = nullptr;
        }
    }
    // The toast gets the whole bounds, not just the body's part.
    toast_->setFrame(bounds());
}

}  // namespace vireko
