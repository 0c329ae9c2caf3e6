/*
 * Shows the session list and, beside it, the content of the current group. Each apply builds all
 * rows anew, but replaces the content node only when the current group's id changes. A row's tap
 * runs the select callback inside an animation scope; when that leads to an apply within the same
 * scope, the old and new content cross-fade. Positions, the scroll limit and the fade's opacity
 * are all settled in layout.
 */
#include "app/items/SessionSplitNode.h"

#include "app/canvas/Animated.h"
#include "app/canvas/AnimationScope.h"
#include "app/canvas/PaintThreads.h"
#include "app/canvas/ShelfStyle.h"
#include "app/items/SessionRowNode.h"
#include "core/motion/Motion.h"

#include <QPainter>
#include <algorithm>

namespace vireko {

void SessionSidebarNode::apply(const RailState& state)
{
    removeChildren();
    // The list holds bare pointers to the children just removed, so both must be emptied together.
    // The scroll offset is left alone, so a rebuilt list stays where it was.
    rows_.clear();
    for (const SessionGroup& g : state.groups) {
        auto select = actions_.selectSession;
        auto del = actions_.deleteItems;
        auto& row = add<SessionRowNode>(
            g, state.unreadOf(g.id()), state.currentID == g.id(), state.now, state.zone,
            [select, id = g.id()] {
                // The rows' highlight and the content's cross-fade move together.
                AnimationScope scope(Motion::quick(TimingCurve::easeInOut()));
                if (select) select(id);
            },
            [del, items = g.items()] {
                // The items were captured when the row was built, so later arrivals are included
                // only after the next apply.
                if (del) del(items);
            });
        rows_.push_back(&row);
    }
    update();
}

void SessionSidebarNode::layout()
{
    const double h = SessionRowNode::height();
    // Three rows take 2 * 2 + 3h + 2 * 2. The empty case is tested apart because size() is
    // unsigned and 0 - 1 would wrap to a huge number.
    contentHeight_ = padding * 2 + rows_.size() * h + (rows_.empty() ? 0 : (rows_.size() - 1) * rowSpacing);
    // Clamping here also covers a list that got shorter or a frame that got taller: content of 300
    // in a frame of 200 allows offsets from 0 to 100.
    offset_ = std::clamp(offset_, 0.0, std::max(0.0, contentHeight_ - frame().height()));
    double y = padding - offset_;
    for (SessionRowNode* row : rows_) {
        row->setFrame(QRectF(0, y, frame().width(), h));
        y += h + rowSpacing;
    }
    QPainterPath clip;
    // Scrolled rows get frames partly or wholly outside the sidebar, and the clip keeps them from
    // being drawn there.
    clip.addRect(bounds());
    setClip(clip);
}

bool SessionSidebarNode::wheel(const WheelEvent& event)
{
    // Pixel deltas are used when present. Otherwise 120 angle units, one wheel notch, move the
    // list by one lineScroll, and 60 by half of it.
    const double dy =
        event.pixelDelta.isNull() ? event.angleDelta.y() / 120.0 * Motion::lineScroll : event.pixelDelta.y();
    if (dy == 0 || contentHeight_ <= frame().height()) return false;
    // This may overshoot either end until layout clamps it. The event still counts as handled at
    // the ends, as long as the list is taller than the frame.
    offset_ -= dy;
    update();
    return true;
}

// The content column's empty space: a tap there drops the item selection.
class SessionSplitNode::Column final : public Node {
public:
    explicit Column(std::function<void()> clear) : clear_(std::move(clear)) {}
    bool pressed(const PointerEvent& event) override { return event.button == Qt::LeftButton; }
    void released(const PointerEvent& event) override
    {
        if (contains(event.position) && clear_) clear_();
    }

private:
    std::function<void()> clear_;
};

SessionSplitNode::SessionSplitNode(RailActions actions, Content content)
    : actions_(std::move(actions)), make_(std::move(content))
{
    sidebar_ = &add<SessionSidebarNode>(actions_);
    column_ = &add<Column>(actions_.clearSelection);
}

SessionSplitNode::~SessionSplitNode() = default;

void SessionSplitNode::apply(const RailState& state, double sidebarWidth)
{
    sidebarWidth_ = sidebarWidth;
    sidebar_->apply(state);
    const SessionGroup* current = state.current();
    const std::optional<QString> id = current ? std::optional(current->id()) : std::nullopt;
    // New items in the same group don't rebuild the content; its owner can reach the existing node
    // through content().
    if (id != contentGroup_) {
        // Inside an animation on the open drawer the old session's content fades out as the new one fades in.
        const std::optional<Animation> animation =
            state.open && canvas() ? AnimationScope::current() : std::nullopt;
        if (content_) {
            if (animation)
                column_->leave(*content_, Transition{true, 0}, *animation);
            else
                column_->take(*content_);
            // After either branch the old node is no longer this class's to place or fade, even
            // while it is still leaving the column.
            content_ = nullptr;
        }
        if (current && make_) content_ = &column_->insert(make_(*current), column_->children().size());
        contentGroup_ = id;
        if (animation && content_) {
            if (!fadeIn_) fadeIn_ = std::make_unique<Animated>(driver(), 1);
            fadeIn_->jump(0);
            fadeIn_->animate(1, *animation);
        } else if (fadeIn_) {
            // The fade value is shared by successive contents, so an unfinished fade must be ended
            // here or the new content would start half transparent.
            fadeIn_->jump(1);
        }
    }
    update();
}

QRectF SessionSplitNode::contentRect() const
{
    // With a sidebar of 180 and a spacing of 12 the content starts at 193. layout() reaches the
    // same place in two steps, with the column at 181 and the content 12 inside it.
    const double x = sidebarWidth_ + 1 + ShelfMetrics::sectionSpacing;
    return QRectF(x, 0, std::max(0.0, frame().width() - x), frame().height());
}

void SessionSplitNode::layout()
{
    sidebar_->setFrame(QRectF(0, 0, sidebarWidth_, frame().height()));
    column_->setFrame(
        QRectF(sidebarWidth_ + 1, 0, std::max(0.0, frame().width() - sidebarWidth_ - 1), frame().height()));
    if (content_ && fadeIn_) content_->setOpacity(fadeIn_->value());
    if (content_)
        content_->setFrame(QRectF(ShelfMetrics::sectionSpacing, 0,
                                  std::max(0.0, column_->frame().width() - ShelfMetrics::sectionSpacing),
                                  frame().height()));
}

void SessionSplitNode::paint(QPainter& p)
{
    PaintThreads::fillRect(
        p, QRectF(sidebarWidth_, ShelfMetrics::hairInset, 1, frame().height() - 2 * ShelfMetrics::hairInset),
        ShelfStyle::hairline());
}

}  // namespace vireko
