#include "core/motion/DrawerGeometry.h"

#include "core/display/DrawerGrowth.h"
#include "core/motion/Motion.h"

#include <algorithm>

namespace vireko {

namespace {

RectSide viewSide(DisplayStylePosition position)
{
    switch (position) {
        case DisplayStylePosition::left:
            return RectSide::minX;
        case DisplayStylePosition::top:
            return RectSide::minY;
        case DisplayStylePosition::right:
            return RectSide::maxX;
        case DisplayStylePosition::bottom:
            return RectSide::maxY;
    }
    return RectSide::minY;
}

// The progress from which the drawer counts as having left rest.
constexpr double restThreshold = 0.005;

}  // namespace

DrawerGeometry::Convert DrawerGeometry::panelLocal(const Rect& panel)
{
    return [panel](const Rect& r) {
        return Rect(r.minX() - panel.minX(), panel.maxY() - r.maxY(), r.width(), r.height());
    };
}

DrawerGeometry::DrawerGeometry(const DisplayLayout& layout, double progress, const Options& o)
{
    const DisplayStyle& style = layout.style();
    const DisplayStylePosition position = style.position();
    const bool pill = style.isPill();
    const bool hover = style.isHoverNotch();
    const double p = unit(progress);
    auto local = [&](const Rect& r) { return o.local ? o.local(r) : r; };

    resting = local(layout.restRect(std::max(o.trailing, 0.0)));
    counted = o.halo ? 0 : unit(o.trailing / Motion::countBadgeWidth(1));
    rest = hover ? EdgePlacement::slide(resting, position, 1 - counted) : resting;
    const Rect line = EdgePlacement::pinned(
        {Motion::restLine.width * o.scale, Motion::restLine.height * o.scale}, position, resting);

    Rect growthStart = rest;
    if (pill)
        growthStart =
            o.pillLine ? o.pillLine(resting) : EdgePlacement::pinned(Motion::pillLine, position, resting);
    else if (hover && counted == 0)
        growthStart = line;

    const Rect open = local(layout.drawerRect(o.base, std::max(o.message, 0.0)));
    const bool snap = o.reduceMotion.value_or(Motion::reduceMotion()) && progress >= restThreshold;
    double morph = p;
    if (snap) {
        frame = open;
        morph = 1;
        reveal = p;
    } else if (pill || hover) {
        frame =
            DrawerGrowth::frame(growthStart, open, progress, viewSide(position), Motion::fadeWindow.upper);
        reveal = DrawerGrowth::reveal(
            std::min(unit(frame.width() / open.width()), unit(frame.height() / open.height())));
        morph = unit(DrawerGrowth::perceived(progress));
    } else {
        frame = mix(growthStart, open, progress);
        reveal = unit((progress - Motion::morphStart) / (Motion::morphEnd - Motion::morphStart));
    }

    const bool across = isSide(position);
    const double depth = across ? frame.width() : frame.height();
    const double restDepth = across ? rest.width() : rest.height();
    if (pill) {
        restShape = RoundedRectShape::uniform(Motion::pillCornerRest * o.scale);
        shape =
            RoundedRectShape::uniform(mix(Motion::pillCornerRest, Motion::bottomRadiusOpen, morph) * o.scale);
    } else {
        const NotchShape::Edge edge = NotchShape::edgeFor(position);
        restShape = NotchShape{edge, Motion::bottomRadiusRest * o.scale, Motion::flareRest * o.scale};
        shape = NotchShape{
            edge,
            DrawerGrowth::proportional(
                mix(Motion::bottomRadiusRest, Motion::bottomRadiusOpen, morph) * o.scale, depth, restDepth),
            DrawerGrowth::proportional(mix(Motion::flareRest, Motion::flareOpen, morph) * o.scale, depth,
                                       restDepth)};
    }

    if (snap)
        surface = p;
    else if (pill || (hover && counted == 0))
        surface = unit((progress - Motion::fadeWindow.lower) /
                       (Motion::fadeWindow.upper - Motion::fadeWindow.lower));
    else
        surface = 1;
    signal = 1 - unit(progress / Motion::morphStart);
    atRest = progress < restThreshold;
}

}  // namespace vireko
