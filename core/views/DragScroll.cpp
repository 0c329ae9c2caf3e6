#include "core/views/DragScroll.h"

#include "core/motion/Motion.h"

#include <cmath>

namespace vireko {

bool DragRule::scrolls(Point translation, bool vertical)
{
    const double along = vertical ? translation.y : translation.x;
    const double across = vertical ? translation.x : translation.y;
    return std::abs(along) >= std::abs(across);
}

DragScroll::DragScroll(bool vertical, double settleDuration) : vertical_(vertical), settleDuration_(settleDuration)
{
}

double DragScroll::maxOffset() const
{
    const double m = contentLength_ - (vertical_ ? viewport_.height : viewport_.width);
    return m > 0 ? m : 0;
}

StripScroll::Limits DragScroll::limits() const
{
    return StripScroll::Limits(maxOffset(), vertical_ ? viewport_.height : viewport_.width, Motion::rubberBand,
                               settleDuration_);
}

ClosedRange<double> DragScroll::range(std::optional<double> at) const
{
    const double o = at.value_or(offset_);
    const double lower = o > 0 ? o : 0;
    return {lower, lower + (vertical_ ? viewport_.height : viewport_.width)};
}

DragScroll::Effects DragScroll::show(const StripScroll::Move& move)
{
    Effects e;
    switch (move.kind) {
        case StripScroll::Move::Kind::none:
            return e;
        case StripScroll::Move::Kind::jump:
        case StripScroll::Move::Kind::glide:
            offset_ = move.offset;
            break;
        case StripScroll::Move::Kind::settle:
            offset_ = move.spring.to;
            break;
    }
    e.move = move;
    e.range = range(scroll_.offset());
    return e;
}

DragScroll::Effects DragScroll::refit()
{
    Effects e = show(scroll_.refit(limits()));
    e.range = range();
    return e;
}

DragScroll::Effects DragScroll::appeared(Size viewport)
{
    viewport_ = viewport;
    Effects e;
    e.range = range();
    return e;
}

DragScroll::Effects DragScroll::contentLengthChanged(double length)
{
    contentLength_ = length;
    return refit();
}

DragScroll::Effects DragScroll::viewportChanged(Size viewport)
{
    viewport_ = viewport;
    return refit();
}

DragScroll::Effects DragScroll::wheel(const StripScroll::Input& input, double now)
{
    return show(scroll_.handle(input, now, limits()));
}

DragScroll::Effects DragScroll::dragChanged(Point translation, Point location,
                                            const std::optional<QString>& hovered, bool draggingOut, double now)
{
    if (!start_) start_ = Start{scroll_.offset(), DragRule::scrolls(translation, vertical_), hovered};
    Effects e;
    if (draggingOut) return e;
    const double edge = Motion::dragEdge;
    const bool inside = location.x >= -edge && location.y >= -edge && location.x <= viewport_.width + edge &&
                        location.y <= viewport_.height + edge;
    if (start_->scrolls && inside) {
        e = show(scroll_.drag(start_->origin - along(translation), limits()));
        scrolling_ = true;
        e.pressDragged = true;
        e.range = range();
        return e;
    }
    // A horizontal strip lets a cross drag go up or stay level without lifting the card.
    if (!start_->scrolls && inside && !vertical_ && translation.y <= 0) return e;
    if (!start_->item) return e;
    const double alongMoved = (scroll_.offset() - start_->origin) + along(translation);
    const double acrossMoved = across(translation);
    if (scrolling_) {
        scrolling_ = false;
        // A strip pulled past an end goes back before the card leaves.
        e = show(scroll_.release(scroll_.offset(), 0, now, limits()));
    }
    e.dragOut = start_->item;
    e.relative = vertical_ ? Size{acrossMoved, alongMoved} : Size{alongMoved, acrossMoved};
    return e;
}

DragScroll::Effects DragScroll::dragEnded(Point ahead, double now)
{
    Effects e;
    if (!scrolling_) return e;
    scrolling_ = false;
    const double toward = scroll_.offset() - along(ahead);
    const double velocity = -4 * along(ahead);
    e = show(scroll_.release(toward, velocity, now, limits()));
    e.pressDragged = true;
    e.pointerScrolled = true;
    return e;
}

void DragScroll::dragReset()
{
    start_.reset();
    scrolling_ = false;
}

}  // namespace vireko
