// The miniature shelf's numbers, asked of the same drawer geometry the shelf itself uses.
#include "core/settings/MiniShelfFrame.h"

#include "core/display/DrawerGrowth.h"
#include "core/motion/Motion.h"
#include "core/motion/ShelfMetrics.h"

#include <algorithm>

namespace vireko {

namespace {

// Width and height have separate floors, 10 and 2 picture points, so a line in a very small
// picture stops shrinking with the scale and no longer keeps its proportions.
Size lineSizeAt(double s)
{
    return {std::max(10.0, DisplayLayout::pillLineSize.width * s),
            std::max(2.0, DisplayLayout::pillLineSize.height * s)};
}

// The pill's line inside a rectangle: on its edge, and moved inwards at small scales so it stays visible.
Rect placeLine(const Rect& r, DisplayStylePosition p, double s)
{
    const Rect line = EdgePlacement::pinned(lineSizeAt(s), p, r);
    // The inset fades out as the picture grows: at scale 0.1 it is 2 picture points, and from 0.3
    // upwards it is 0, leaving the line right on the edge.
    const double inset = std::max(0.0, 3 - 10 * s);
    const double thickness = isSide(p) ? line.width() : line.height();
    // The distance is passed as a share of the line's thickness, negative for inwards, which is
    // why the inset is divided first. A line without thickness stays where it was pinned.
    return thickness > 0 ? EdgePlacement::slide(line, p, -inset / thickness) : line;
}

DrawerGeometry geometryFor(const PreviewDisplay& display, const MiniSpace& space, const MiniShelfInput& in)
{
    const DisplayLayout& L = display.layout;
    const double s = space.scale;
    const DisplayStylePosition p = L.style().position();
    DrawerGeometry::Options o;
    o.trailing = in.trailing;
    o.halo = in.halo;
    // The closures hold copies of the space, the position and the scale, so they stay valid after
    // this function has returned.
    o.local = [space](const Rect& r) { return space.map(r); };
    // The constructor works out `drawer` with the same expression. The two must agree, or the
    // content would be scaled for a drawer of another size than the geometry's.
    o.base = in.drawer.value_or(L.drawerSize(in.kind));
    o.message = 0;
    o.scale = s;
    o.pillLine = [p, s](const Rect& r) { return placeLine(r, p, s); };
    o.reduceMotion = in.reduceMotion;
    return DrawerGeometry(L, in.progress, o);
}

}  // namespace

// The geometry is built first because every later number is read from it or placed by its
// rectangles.
MiniShelfFrame::MiniShelfFrame(const PreviewDisplay& display, const MiniSpace& space,
                               const MiniShelfInput& in)
    : geometry(geometryFor(display, space, in))
{
    const DisplayLayout& L = display.layout;
    const DisplayStyle& style = L.style();
    const DisplayStylePosition p = style.position();
    const double s = space.scale;
    const DrawerGeometry& g = geometry;
    const double atRest = g.atRest ? 1 : 0;

    drawer = in.drawer.value_or(L.drawerSize(in.kind));
    band = Motion::topBand(L);
    bandTop = ShelfMetrics::bottomLift(L);
    lineSize = lineSizeAt(s);
    line = placeLine(g.resting, p, s);
    spread = Motion::swell(in.glow, in.restLevel);
    const bool arrived = in.count > 0;

    // The notch, hover notch and pill each fill their own halo field; those of the other styles
    // keep their zero defaults.
    if (in.halo && style.isNotch()) notchHalo = g.signal * in.glow;

    if (style.isHoverNotch()) {
        restLine =
            EdgePlacement::pinned({Motion::restLine.width * s, std::max(1.5, Motion::restLine.height * s)},
                                  DisplayStylePosition::top, g.resting);
        lit = arrived && in.halo;
        // The halo has its full glow at rest and gives way as the drawer's surface appears: glow
        // 0.8 with a surface of 0.25 leaves 0.6.
        if (lit) restHalo = in.glow * (g.atRest ? 1 : 1 - g.surface);
        restLineOpacity = atRest;
        restGroup = (1 - g.counted) * g.signal;
    }

    if (style.isPill()) {
        // The line has a minimum size and may be moved inwards, so at small scales it can reach
        // the mapped card. The side and bottom cases push the card away until 2 picture points lie
        // between them; a top card stays as mapped.
        Rect card = space.map(L.peekCardRect());
        switch (p) {
            case DisplayStylePosition::left:
                card.origin.x = std::max(card.minX(), line.maxX() + 2);
                break;
            case DisplayStylePosition::right:
                // The card's far edge is limited first and its width then taken off: with the line
                // at 200 and the card ending at 205, the card ends at 198.
                card.origin.x = std::min(card.maxX(), line.minX() - 2) - card.width();
                break;
            case DisplayStylePosition::bottom:
                card.origin.y = std::min(card.maxY(), line.minY() - 2) - card.height();
                break;
            case DisplayStylePosition::top:
                break;
        }
        // While hidden, the card waits slid outwards towards its edge, so a change of `peeking`
        // alters both its place and its opacity.
        peekCard = in.peeking ? card : EdgePlacement::slide(card, p, 0.8);
        peekOpacity = in.peeking ? 1 : 0;
        lit = arrived;
        if (in.halo) pillHalo = (in.count != 0 ? in.glow : 0) * (g.atRest ? 1 : 1 - g.surface);
        restLineOpacity = atRest;
        pillGroup = g.signal;
    }

    // A pill's body is fully there as soon as the drawer leaves rest, while the other styles fade
    // theirs in with the surface.
    body = style.isPill() ? 1 - atRest : g.surface;
    if (style.isPill()) {
        tint = g.atRest ? 0 : 1 - g.surface;
        tintAccent = arrived;
    } else if (style.isHoverNotch() && g.counted == 0) {
        tint = g.atRest ? 0 : 1 - g.surface;
        tintAccent = arrived && in.halo;
    }

    content = !g.atRest;
    // A frame turned inside out by a spring counts as empty.
    const Rect fr(g.frame.origin, {std::max(0.0, g.frame.size.width), std::max(0.0, g.frame.size.height)});
    const double fw = drawer.width * s > 0 ? unit(fr.width() / (drawer.width * s)) : 0;
    const double fh = drawer.height * s > 0 ? unit(fr.height() / (drawer.height * s)) : 0;
    // The tighter side decides: a 400 × 200 drawer at scale 0.5 needs 200 × 100, so a 100 × 80
    // frame gives 0.5 and 0.8, and 0.5 is used. The floor keeps the scale above zero for an empty
    // frame or drawer.
    contentScale = std::max(0.01, std::min(fw, fh));
    contentFrame = fr;
    edge = p;
    scale = s;
    // This call reads `contentFrame`, `contentScale`, `edge` and `scale`, so it has to follow
    // their assignments.
    contentOrigin = contentOriginFor(drawer);

    if (!style.isPill() && !in.halo) {
        const double w = std::max(0.0, in.trailing) * s;
        // The badge ends 3 display points before the resting shape's right edge: trailing 20 at
        // scale 0.5 gives a width of 10 ending 1.5 picture points inside.
        badge = Rect(g.rest.maxX() - in.trailing * s - 3 * s, g.rest.minY(), w, g.rest.height());
        badgeOpacity = arrived ? g.counted * g.signal : 0;
        badgeText = ShelfStyle::countText(in.count);
    }
}

Point MiniShelfFrame::contentOriginFor(const Size& size) const
{
    // The box of `size` sits in the frame against the edge the drawer grows from, and scales about the middle
    // of that edge.
    const Rect& fr = contentFrame;
    const double bw = size.width * scale;
    const double bh = size.height * scale;
    // The box starts centred on both axes, and the switch then overrides the one axis that runs
    // away from the drawer's edge.
    Point box{fr.minX() + (fr.width() - bw) / 2, fr.minY() + (fr.height() - bh) / 2};
    Point anchor{fr.midX(), fr.midY()};
    switch (edge) {
        case DisplayStylePosition::top:
            box.y = fr.minY();
            anchor.y = fr.minY();
            break;
        case DisplayStylePosition::bottom:
            box.y = fr.maxY() - bh;
            anchor.y = fr.maxY();
            break;
        case DisplayStylePosition::left:
            box.x = fr.minX();
            anchor.x = fr.minX();
            break;
        case DisplayStylePosition::right:
            box.x = fr.maxX() - bw;
            anchor.x = fr.maxX();
            break;
    }
    // Scaling about the anchor moves the corner too. For a top drawer 200 wide in a frame from 100
    // to 200, the box starts at 50 and the anchor is 150; content scale 0.5 puts the origin at
    // 100, so the content fills the frame's width exactly.
    return {anchor.x + contentScale * (box.x - anchor.x), anchor.y + contentScale * (box.y - anchor.y)};
}

}  // namespace vireko
