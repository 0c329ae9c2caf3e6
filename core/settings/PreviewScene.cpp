// The settings previews' viewports, pointer places and looping scenes.
#include "core/settings/PreviewScene.h"

#include "core/display/DisplayStyle.h"
#include "core/motion/PulseSchedule.h"
#include "core/motion/ShelfMetrics.h"

#include <algorithm>

namespace vireko {

namespace {

using F = SceneField;

SceneChange jump(F field, double value)
{
    // Without an animation the field takes its value at once, which suits resets and on-off
    // fields.
    return {field, value, Animation::none()};
}

MiniSpace spaceAt(double x, double y, double scale)
{
    // The viewport is the preview's size divided by the scale, so the mapped picture has the
    // preview's size at any zoom.
    return {Rect(x, y, previewSize.width / scale, previewSize.height / scale), scale};
}

// Turns fractions of the picture into a point. Picture y runs down, so 0.86 lies near the bottom.
Point framePoint(const MiniSpace& space, double fx, double fy)
{
    const Size size = space.size();
    return {fx * size.width, fy * size.height};
}

}  // namespace

double SceneScript::loopLength() const
{
    // Only the repeating steps count; the wait of the start steps is not part of a round.
    double total = 0;
    for (const SceneStep& step : loop)
        total += step.wait;
    return total;
}

// --- LayoutScene

namespace LayoutScene {

namespace {

Rect openDrawer(const DisplayLayout& L, ShelfLayoutKind kind)
{
    return L.drawerRect(L.drawerSize(kind), 0);
}

}  // namespace

MiniSpace space(const PreviewDisplay& display, ShelfLayoutKind kind)
{
    const DisplayLayout& L = display.layout;
    const Rect screen = L.screenFrame();
    const DisplayStylePosition p = L.style().position();
    if (isSide(p)) {
        const Rect drawer = openDrawer(L, kind);
        // At a side edge the drawer's height plus 80 display points fills the picture, so the zoom
        // depends on the arrangement. The viewport sits flush with the screen's edge and is
        // centred on the drawer's height.
        const double scale = previewSize.height / (drawer.height() + 80);
        const double width = previewSize.width / scale;
        const double x = p == DisplayStylePosition::left ? screen.minX() : screen.maxX() - width;
        return spaceAt(x, drawer.midY() - previewSize.height / scale / 2, scale);
    }
    // At the top and bottom the wider of the two drawers sets the zoom whatever `kind` is, so the
    // picture stays still when the arrangement changes.
    const double widest =
        std::max(L.drawerSize(ShelfLayoutKind::rail).width, L.drawerSize(ShelfLayoutKind::stacks).width);
    const double scale = previewSize.width / (widest + 80);
    const double height = previewSize.height / scale;
    // Display y runs up, so the viewport for a top shelf starts one viewport height below the
    // screen's upper edge.
    const double y = p == DisplayStylePosition::bottom ? screen.minY() : screen.maxY() - height;
    return spaceAt(L.collapsedRect().midX() - previewSize.width / scale / 2, y, scale);
}

// Adds up the shelf's metrics to a place inside the open drawer, in display points from its top
// left corner with y down, and converts it to the picture at the end. The sums repeat the shelf's
// layout by hand, so a change to that layout has to be made here as well or the pointer will miss
// its target.
Point pointerTarget(const PreviewDisplay& display, ShelfLayoutKind kind, const MiniSpace& space, bool next)
{
    using namespace ShelfMetrics;
    const DisplayLayout& L = display.layout;
    // `next` matters just for the rail and the column, where it moves the target 42 points down to
    // the second row. The two stack arrangements have a single target.
    const double i = next ? 1 : 0;
    const double top = Motion::topBand(L);
    const double pad = bottomLift(L);
    double x = 0;
    double y = 0;
    switch (kind) {
        case ShelfLayoutKind::rail:
            x = sideInset + sidebarWidth / 2;
            y = top + pad + railTopInset + hairInset + 20 + 42 * i;
            break;
        case ShelfLayoutKind::column:
            x = sideInset + gridColumnWidth / 2;
            y = topInset + DisplayLayout::topBand + 6 + hairInset + 20 + 42 * i;
            break;
        // The widths to the left of the card are summed and half a card is added, so the pointer
        // lands on its middle.
        case ShelfLayoutKind::stacks:
            x = stackSpacing + (sideInset + hairInset + chipWidth + stackSpacing + cardSize.width) +
                deckLift + cardSize.width / 2;
            y = stacksTopInset + top + pad + cardSize.height / 2;
            break;
        case ShelfLayoutKind::sideStacks: {
            const Size card = verticalCardSize();
            // One full row is a deck with its caption. The target lies a row further down, with a
            // stack spacing before and after the row that is skipped.
            const double row = deckHeight(card.width, card.height) + captionGap + captionHeight;
            x = sideInset + card.width / 2;
            y = (topInset + DisplayLayout::topBand + 6 + hairInset + 45) + stackSpacing + row + stackSpacing +
                card.height / 2;
            break;
        }
    }
    // Mapping has already flipped the rectangle, so its `minY` is the drawer's top edge. The
    // offsets are still in display points and need the scale.
    const Rect corner = space.map(openDrawer(L, kind));
    return {corner.minX() + x * space.scale, corner.minY() + y * space.scale};
}

Point restPoint(const MiniSpace& space)
{
    return framePoint(space, 0.72, 0.86);
}

Point keyPoint(const MiniSpace& space)
{
    return framePoint(space, 0.5, 0.86);
}

QString detail(const PreviewDisplay& display, ShelfLayoutKind kind)
{
    return rawValue(kind) + u' ' + styleText(display.layout.style());
}

SceneScript script(const PreviewDisplay& display, LayoutChoice layout, const PlayKey& key,
                   const Motion::Context& c)
{
    const ShelfLayoutKind kind = resolve(display.layout.style(), layout);
    const MiniSpace sp = space(display, kind);
    const Point rest = restPoint(sp);
    SceneScript s;
    // All six fields are set, so a restarted scene does not inherit values from where the last one
    // stopped. A still scene consists of this step alone and has no wait.
    s.start.push_back({{jump(F::beat, 0), jump(F::pointerX, rest.x), jump(F::pointerY, rest.y),
                        jump(F::lifted, 0), jump(F::pressed, 0), jump(F::escaping, 0)},
                       key.loops() ? Motion::previewBeat : 0});
    if (!key.loops()) return s;

    const Animation move = Motion::previewMove(c);
    auto pointTo = [&](Point at) {
        return std::vector<SceneChange>{{F::pointerX, at.x, move}, {F::pointerY, at.y, move}};
    };
    if (kind == ShelfLayoutKind::stacks || kind == ShelfLayoutKind::sideStacks) {
        const Animation deal = Motion::deal(c);
        const Animation fold = Motion::foldSpring2(c);
        // The pointer's way back and the lowering of the card go into one step so that they run
        // together.
        std::vector<SceneChange> leave = pointTo(rest);
        leave.push_back({F::lifted, 0, deal});
        // The round takes the pointer to the card, lifts it, presses, then releases while `beat`
        // goes to 1, and leaves. `escaping` is raised in the same step that sends `beat` back and
        // cleared one wait later. The last step leaves every field at its start value, so the next
        // round joins without a jump.
        s.loop = {
            {pointTo(pointerTarget(display, kind, sp, false)), Motion::previewHalf},
            {{{F::lifted, 1, deal}}, Motion::previewShort},
            {{{F::pressed, 1, deal}}, Motion::previewTick},
            {{{F::pressed, 0, deal}, {F::beat, 1, fold}}, Motion::previewRest},
            {leave, Motion::previewHalf},
            {{jump(F::escaping, 1), {F::beat, 0, fold}}, Motion::previewHalf},
            {{jump(F::escaping, 0)}, Motion::previewBeat},
        };
        return s;
    }
    // The rows take turns: the second is selected first, then the first again, so one round is two passes.
    const Animation quick = Motion::quick(TimingCurve::easeInOut(), c);
    // The scene starts with `beat` at 0, the first row, so selecting the second comes first to
    // show a change. The round ends on the first row again, and later rounds set out from there
    // instead of from the rest point.
    for (const bool next : {true, false}) {
        s.loop.push_back({pointTo(pointerTarget(display, kind, sp, next)), Motion::previewHalf});
        s.loop.push_back({{{F::beat, next ? 1.0 : 0.0, quick}}, Motion::previewRest});
        // A step without changes just holds the picture before the pointer moves on.
        s.loop.push_back({{}, Motion::previewBeat});
    }
    return s;
}

}  // namespace LayoutScene

// --- SignalScene

namespace SignalScene {

// Unlike the layout scene, the zoom is fixed. The viewport is flush with the shelf's edge of the
// screen and centred on the resting shelf along that edge.
MiniSpace space(const PreviewDisplay& display)
{
    constexpr double scale = 0.6;
    const double w = previewSize.width / scale;
    const double h = previewSize.height / scale;
    const DisplayLayout& L = display.layout;
    const Rect rest = L.collapsedRect();
    const Rect screen = L.screenFrame();
    double x = 0;
    double y = 0;
    switch (L.style().position()) {
        case DisplayStylePosition::top:
            x = rest.midX() - w / 2;
            y = screen.maxY() - h;
            break;
        case DisplayStylePosition::left:
            x = screen.minX();
            y = rest.midY() - h / 2;
            break;
        case DisplayStylePosition::right:
            x = screen.maxX() - w;
            y = rest.midY() - h / 2;
            break;
        case DisplayStylePosition::bottom:
            x = rest.midX() - w / 2;
            y = screen.minY();
            break;
    }
    // Keeps the viewport on the screen. The inner maximum covers a screen smaller than the
    // viewport: for one from 0 to 400 and a viewport 500 wide the upper limit would be -100, so it
    // is raised to 0 and the viewport starts at the screen's edge.
    x = std::min(std::max(x, screen.minX()), std::max(screen.maxX() - w, screen.minX()));
    y = std::min(std::max(y, screen.minY()), std::max(screen.maxY() - h, screen.minY()));
    return spaceAt(x, y, scale);
}

QString detail(const PreviewDisplay& display, const Input& in)
{
    // Chained `arg` calls fill the lowest numbered marker left, so their order has to follow the
    // numbers.
    return QStringLiteral("%1 %2 %3 %4")
        .arg(in.signal == ArrivalSignal::glow ? u"glow"_qs : u"count"_qs)
        .arg(in.pulses)
        .arg(styleText(display.layout.style()))
        .arg(in.pillPreview ? u"pile"_qs : u"plain"_qs);
}

SceneScript script(const PreviewDisplay& display, const Input& in, const PlayKey& key,
                   const Motion::Context& c)
{
    const bool peeks = display.layout.style().isPill() && in.pillPreview;
    const bool counts = in.signal == ArrivalSignal::count;
    // Measured for a count of 3 because that is the number the scene shows. With the glow as
    // signal it is 0, and the `trailing` steps below then leave the badge without room.
    const double badge = counts ? Motion::countBadgeWidth(3) : 0;
    const double rest = Motion::glowOpacity(in.strength, c);

    SceneScript s;
    std::vector<SceneChange> reset{jump(F::glow, 0), jump(F::trailing, 0), jump(F::count, 0),
                                   jump(F::peeking, 0)};
    // The resting values are appended after the zeros for the same fields, so they must be applied
    // in that order. The pile stays hidden in the still picture.
    if (!key.loops()) {
        // The signal at rest: the glow at its level, or the badge with its count.
        reset.insert(reset.end(), {jump(F::count, 3), jump(F::glow, rest), jump(F::trailing, badge)});
        s.start.push_back({reset, 0});
        return s;
    }
    s.start.push_back({reset, Motion::previewBeat});

    const Animation settle = Motion::settle(c);
    const Animation breathe = Motion::breathe(c);
    // This step has no wait, so the signal starts at the same moment as the arrival.
    std::vector<SceneChange> arrive{jump(F::count, 3), {F::trailing, badge, settle}};
    if (peeks) arrive.push_back({F::peeking, 1, Motion::softSpring(c)});
    s.loop.push_back({arrive, 0});

    // Collects the waits since the arrival, so that the pile's stay can be shortened by them
    // further down.
    double elapsed = 0;
    // The badge first widens by `peekHold` for one step and then settles back to its own width.
    if (counts) {
        s.loop.push_back(
            {{{F::trailing, badge + Motion::peekHold, settle}, {F::glow, rest, settle}}, Motion::peekStep});
        elapsed = Motion::peekStep;
        s.loop.push_back({{{F::glow, rest, settle}, {F::trailing, badge, settle}}, 0});
    } else {
        // A pile that comes out takes the place of the pulses: `elapsed` stays 0 and the glow goes
        // straight to its resting level.
        if (!peeks) {
            for (const PulseSchedule::Step step : PulseSchedule::steps(in.pulses)) {
                // The step waits exactly as long as its pulse lasts, so the next one begins when
                // it has finished.
                const auto [animation, length] = Motion::pulseStep(step, c);
                s.loop.push_back({{{F::glow, PulseSchedule::level(step, rest), animation}}, length});
                elapsed += length;
            }
        }
        s.loop.push_back({{{F::glow, rest, breathe}, {F::trailing, badge, breathe}}, 0});
    }
    // The wait is added to the last signal step. After the count's step it is `peekSpacing` less
    // `peekStep`, after the glow the whole `peekSpacing`; the maximum keeps a longer signal from
    // making it negative.
    if (peeks) {
        // The pile stays out for the same time from the moment it came out, whatever the signal took.
        s.loop.back().wait += std::max(0.0, Motion::peekSpacing - elapsed);
        s.loop.push_back({{{F::peeking, 0, Motion::fadeOut(c)}}, 0});
    }
    // The rest belongs to whichever step is last by now, the pile going in or the signal settling,
    // so it must be added before the closing step is appended.
    s.loop.back().wait += Motion::previewRest;
    const Animation out = Motion::flashOut(c);
    // Count, glow and badge go out together. The pile is already in, so the round ends on the
    // values the scene started with.
    s.loop.push_back({{{F::count, 0, out}, {F::glow, 0, out}, {F::trailing, 0, out}}, Motion::previewBeat});
    return s;
}

}  // namespace SignalScene

// --- StyleScene

namespace StyleScene {

MiniSpace space(const PreviewDisplay& display)
{
    const Rect screen = display.layout.screenFrame();
    // A screen without an area has nothing to fit.
    if (screen.isEmpty()) return {screen, 1};
    // The smaller ratio is taken so that the whole screen fits both ways. The picture may
    // therefore be narrower or lower than the preview.
    const double scale = std::min(previewSize.height / screen.height(), previewSize.width / screen.width());
    return {screen, scale};
}

Point pointerTarget(const PreviewDisplay& display, const MiniSpace& space)
{
    const Rect zone = space.map(display.layout.hotZone(0));
    const Size size = space.size();
    // The hot zone can lie right at the screen's edge, so the point is held at least 1 from the
    // left and top, 7 from the right and 11 from the bottom. The inner maximum keeps the upper
    // limit from falling below 1 in a tiny picture, since `std::clamp` needs its limits in order.
    return {std::clamp(zone.midX(), 1.0, std::max(1.0, size.width - 7)),
            std::clamp(zone.midY(), 1.0, std::max(1.0, size.height - 11))};
}

Point restPoint(const MiniSpace& space)
{
    return framePoint(space, 0.6, 0.62);
}

Point keyPoint(const MiniSpace& space)
{
    return framePoint(space, 0.5, 0.62);
}

QString detail(const PreviewDisplay& display, const Input& in)
{
    const Rect f = display.layout.screenFrame();
    // The screen's frame is part of the text because the picture's scale and the pointer's target
    // follow from it; another screen therefore restarts the scene.
    return QStringLiteral("%1 %2 %3 %4 %5,%6,%7,%8")
        .arg(styleText(display.layout.style()))
        .arg(in.hover ? u"hover"_qs : u"key"_qs)
        .arg(in.dwellMs)
        .arg(in.layout == LayoutChoice::rail ? u"rail"_qs : u"stacks"_qs)
        .arg(f.minX())
        .arg(f.minY())
        .arg(f.width())
        .arg(f.height());
}

SceneScript script(const PreviewDisplay& display, const Input& in, const PlayKey& key,
                   const Motion::Context& c)
{
    const DisplayStyle& style = display.layout.style();
    SceneScript s;
    std::vector<SceneChange> reset{jump(F::progress, 0), jump(F::pointing, 0), jump(F::pressed, 0)};
    // The open value is added after the zero for the same field, so it has to be applied later to
    // win.
    if (!key.loops()) {
        // Still: the drawer stands open.
        reset.push_back(jump(F::progress, 1));
        s.start.push_back({reset, 0});
        return s;
    }
    s.start.push_back({reset, Motion::previewBeat});
    const Animation open = Motion::open(style, c);
    const Animation close = Motion::close(style, c);
    // The first wait covers the pointer's way and the dwell time on top, so a longer `dwellMs`
    // visibly delays the opening. After the pointer leaves, the drawer stays open for the grace
    // time before it closes.
    if (in.hover) {
        const Animation move = Motion::previewMove(c);
        s.loop = {
            {{{F::pointing, 1, move}}, Motion::previewHalf + Motion::hoverDwell(style, in.dwellMs)},
            {{{F::progress, 1, open}}, Motion::previewRest},
            {{{F::pointing, 0, move}}, Motion::hoverGrace},
            {{{F::progress, 0, close}}, Motion::previewBeat},
        };
    } else {
        // The key goes down in the same step that opens the drawer. It is released while the
        // drawer is still open, and the drawer closes one wait later, with both fields back at 0
        // for the next round.
        s.loop = {
            {{jump(F::pressed, 1), {F::progress, 1, open}}, Motion::previewRest},
            {{jump(F::pressed, 0)}, Motion::previewHalf},
            {{{F::progress, 0, close}}, Motion::previewBeat},
        };
    }
    return s;
}

}  // namespace StyleScene

}  // namespace vireko
