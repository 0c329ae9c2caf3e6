#include "core/display/DisplayLayout.h"

#include "core/display/DrawerGrowth.h"
#include "core/display/DrawerSize.h"
#include "core/display/StripScroll.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace vireko {

namespace {

// Clamps to [lo, hi] taking the maximum first and the minimum last; lo wins when the range is empty.
double clampInto(double value, double lo, double hi)
{
    if (lo > hi) return lo;
    const double raised = value <= lo ? lo : value;
    return raised > hi ? hi : raised;
}

}  // namespace

DisplayLayout::DisplayLayout(const DisplayStyle& style, const Rect& screenFrame,
                             const std::optional<Rect>& visibleFrame, const std::optional<Rect>& notch)
    : style_(style), screenFrame_(screenFrame)
{
    const Rect inside = visibleFrame.value_or(screenFrame).intersection(screenFrame);
    visibleFrame_ = inside.isEmpty() ? screenFrame : inside;
    if (style.isNotch()) notch_ = notch;
}

DisplayLayout DisplayLayout::make(const DisplayStyleChoice& choice, const NotchGeometry& geometry,
                                  const std::optional<Rect>& visibleFrame)
{
    return DisplayLayout(DisplayStyle::of(choice, geometry.hasNotch()), geometry.screenFrame, visibleFrame,
                         choice.isPill() ? std::nullopt : geometry.notchRect);
}

Rect DisplayLayout::collapsedRect() const
{
    const Rect& screen = screenFrame_;
    const Rect& visible = visibleFrame_;
    const Size card = peekSize;
    switch (style_.position()) {
        case DisplayStylePosition::top:
            if (notch_) return *notch_;
            return Rect(screen.midX() - virtualNotchSize.width / 2, screen.maxY() - virtualNotchSize.height,
                        virtualNotchSize.width, virtualNotchSize.height);
        case DisplayStylePosition::left:
            return Rect(visible.minX() + peekGap, visible.midY() - card.height / 2, card.width, card.height);
        case DisplayStylePosition::bottom:
            // Centred on the screen, not on the visible frame.
            return Rect(screen.midX() - card.width / 2, visible.minY() + peekGap, card.width, card.height);
        case DisplayStylePosition::right:
            return Rect(visible.maxX() - card.width - peekGap, visible.midY() - card.height / 2, card.width,
                        card.height);
    }
    return {};
}

Rect DisplayLayout::restRect(double trailing) const
{
    const Rect c = collapsedRect();
    if (style_.isPill()) return c;
    return Rect(c.minX(), c.minY(), c.width() + trailing, c.height());
}

Rect DisplayLayout::peekCardRect() const
{
    const Rect c = collapsedRect();
    switch (style_.position()) {
        case DisplayStylePosition::left:
            return c.offsetBy(peekGap, 0);
        case DisplayStylePosition::bottom:
            return c.offsetBy(0, peekGap);
        case DisplayStylePosition::right:
            return c.offsetBy(-peekGap, 0);
        case DisplayStylePosition::top:
            break;
    }
    return c;
}

double DisplayLayout::peekTuckRoom() const
{
    if (!style_.isPill()) return 0;
    constexpr double unbounded = std::numeric_limits<double>::infinity();
    const Rect f = panelFrame();
    const Rect p = peekCardRect();
    switch (style_.position()) {
        case DisplayStylePosition::left:
            return screenFrame_.minX() >= f.minX() ? unbounded : p.minX() - f.minX();
        case DisplayStylePosition::bottom:
            return screenFrame_.minY() >= f.minY() ? unbounded : p.minY() - f.minY();
        case DisplayStylePosition::right:
            return f.maxX() >= screenFrame_.maxX() ? unbounded : f.maxX() - p.maxX();
        case DisplayStylePosition::top:
            break;
    }
    return 0;
}

std::optional<Rect> DisplayLayout::pillLineRect() const
{
    const Rect c = collapsedRect();
    const double length = pillLineSize.width;
    const double thickness = pillLineSize.height;
    switch (style_.position()) {
        case DisplayStylePosition::left:
            return Rect(c.minX(), c.midY() - length / 2, thickness, length);
        case DisplayStylePosition::bottom:
            return Rect(c.midX() - length / 2, c.minY(), length, thickness);
        case DisplayStylePosition::right:
            return Rect(c.maxX() - thickness, c.midY() - length / 2, thickness, length);
        case DisplayStylePosition::top:
            break;
    }
    return std::nullopt;
}

Rect DisplayLayout::hotZone(double trailing) const
{
    if (const auto line = pillLineRect()) return line->grownBy(10);
    const Rect r = restRect(trailing);
    if (style_.isHoverNotch()) return Rect(r.minX() - 24, screenFrame_.maxY() - 20, r.width() + 48, 21);
    // Reaches one point above the screen's top edge.
    return Rect(r.minX() - 8, r.minY(), r.width() + 16, r.height() + 1);
}

Rect DisplayLayout::drawerRect(const Size& size, double message) const
{
    const double w = size.width;
    const double h = size.height + message;
    const Rect c = collapsedRect();
    const Rect& screen = screenFrame_;
    const Rect& visible = visibleFrame_;
    const double x = clampInto(c.midX() - w / 2, screen.minX(), screen.maxX() - w);
    switch (style_.position()) {
        case DisplayStylePosition::top:
            return Rect(x, screen.maxY() - h, w, h);
        case DisplayStylePosition::bottom:
            return Rect(x, std::min(screen.maxY() - h, visible.minY() + peekGap), w, h);
        case DisplayStylePosition::left:
        case DisplayStylePosition::right: {
            // The content is centred on the card within the visible frame less the pill gaps; the message
            // band hangs below it.
            const double lo = visible.minY() + peekGap + message;
            const double hi = visible.maxY() - peekGap - size.height;
            const double y = clampInto(c.midY() - size.height / 2, lo, hi);
            const double left = style_.position() == DisplayStylePosition::left
                                    ? visible.minX() + peekGap
                                    : visible.maxX() - peekGap - w;
            return Rect(left, y - message, w, h);
        }
    }
    return {};
}

bool DisplayLayout::messageOnTop() const
{
    return style_.position() == DisplayStylePosition::bottom;
}

Rect DisplayLayout::messageBand(const Rect& drawer, double message) const
{
    const double b = std::min(drawer.height(), message);
    if (messageOnTop()) return Rect(drawer.minX(), drawer.maxY() - b, drawer.width(), b);
    return Rect(drawer.minX(), drawer.minY(), drawer.width(), b);
}

Rect DisplayLayout::hoverRect(const Rect& openDrawer) const
{
    return style_.isPill() ? openDrawer.grownBy(10) : openDrawer;
}

Rect DisplayLayout::closingDrawerRect(const Rect& open, double trailing, double elapsed,
                                      double duration) const
{
    const Rect rest = restRect(trailing);
    if (duration <= 0) return rest;
    // The drawer follows the strips' critically damped settle from open (1) to rest (0).
    const ScrollSettle settle{1, 0, 0, 0, duration};
    return mix(rest, open, unit(settle.position(elapsed)));
}

bool DisplayLayout::closingDrawerReopens() const
{
    return !style_.isPill();
}

Rect DisplayLayout::panelFrame() const
{
    return panelFrame(DrawerSize::panel(style_, screenFrame_, visibleFrame_));
}

Rect DisplayLayout::panelFrame(const Size& size) const
{
    if (style_.isPill()) {
        const double m = std::min(size.height, DrawerSize::messageRoom);
        return drawerRect({size.width, size.height - m}, m).grownBy(margin).intersection(screenFrame_);
    }
    // Not clipped at the sides, and reaching exactly to the screen's top edge.
    const Rect t = drawerRect(size, 0).grownBy(margin);
    return Rect(t.minX(), t.minY(), t.width(), screenFrame_.maxY() - t.minY());
}

Size DisplayLayout::drawerSize(ShelfLayoutKind kind) const
{
    return DrawerSize::expanded(kind, screenFrame_,
                                style_.isPill() ? std::optional(visibleFrame_) : std::nullopt);
}

namespace MenuPlacement {

double originY(const Rect& control, double menuHeight, double floor, double ceiling, double gap)
{
    const double top = std::min(ceiling, control.minY() - gap);
    if (top - menuHeight >= floor) return top - control.minY();
    return menuHeight + gap + control.height();
}

}  // namespace MenuPlacement

}  // namespace vireko
