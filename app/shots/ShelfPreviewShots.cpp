// Pictures of the settings panes' live previews at fixed moments of their scenes, four to a sheet.
#include "app/settings/ShelfPreview.h"
#include "app/shots/ShotRegistry.h"
#include "core/display/DisplayStyle.h"
#include "core/motion/ShelfMetrics.h"

#include <QPainter>

using namespace Qt::StringLiterals;
using vireko::shots::ShotContext;

namespace vireko {

namespace {

// Plays a settings preview on a hand-driven clock up to a chosen second and paints it into a
// sheet, so the same moment gives the same picture on each run. A Moment names the display style,
// the time and the preference changes; sheet() builds a fresh preview for each one, steps it
// forward and draws it in its cell. A `setup` applies before playing starts, a `change` in the
// middle of it. The last picture goes round the clock and paints the drawer arrangements directly
// at full size.
struct Moment {
    DisplayStyleChoice style;
    bool notch = false;
    double at = 0;
    // The default does nothing, but an entry that passes `{}` here to reach the later fields
    // stores an empty function, which is why sheet() tests it before the call.
    std::function<void(Preferences&)> setup = [](Preferences&) {};
    // A change made in the pane at `changeAt` seconds, while the scene plays.
    std::function<void(Preferences&)> change = {};
    // Read only when `change` is set; a time later than `at` means the change is never applied.
    double changeAt = 0;
};

// Coordinates grow upwards: the notch spans y 950 to 982, the top edge, and x 663 to 849, centred
// on 756. The usable area, y 70 to 950, leaves 70 for the dock at the bottom and 32 at the top.
PreviewDisplay displayFor(const Moment& m)
{
    const Rect frame(0, 0, 1512, 982);
    // The cutout depends on the flag alone, not on the style, so a moment can show the notch style
    // on a screen without a notch.
    const NotchGeometry g{frame, m.notch ? std::optional<Rect>(Rect(663, 950, 186, 32)) : std::nullopt};
    return PreviewDisplay::describe(frame, Rect(0, 70, 1512, 880), g, m.style, DockSide::bottom);
}

QImage sheet(ShelfPreview::Scene scene, const std::vector<Moment>& moments)
{
    constexpr int zoom = 3;
    // Two 160 × 100 cells each way with 4 units around and between them: 4 + 160 + 4 + 160 + 4 =
    // 332 wide and 212 high, which at zoom 3 makes 996 × 636 pixels.
    QImage image(QSize(160 * 2 + 12, 100 * 2 + 12) * zoom, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(236, 236, 236));
    QPainter painter(&image);
    painter.scale(zoom, zoom);
    // Moments after the fourth have no cell and are skipped.
    for (size_t i = 0; i < moments.size() && i < 4; ++i) {
        const Moment& m = moments[i];
        // The preview reads this variable as its clock. It is declared first so that it outlives
        // the preview, whose callback holds a reference to it.
        double now = 0;
        ShelfPreview preview(scene, [&now] { return now; });
        Preferences prefs;
        prefs.displayStyle = m.style;
        if (m.setup) m.setup(prefs);
        preview.setDisplay(displayFor(m));
        preview.setPreferences(prefs);
        // Set outright, so that the scenes move whatever the default is.
        preview.setReduceMotion(false);
        preview.setPlaying(true);
        bool changed = false;
        // Steps of 0.05 s, the last one cut to land on `at`. For 2.06 the steps end with about
        // 2.0, 2.05 and 2.06. The extra 1e-9 absorbs rounding, so a change due at `at` itself,
        // such as 3.0 in a 3.0 s moment, is still applied.
        for (double t = 0; t <= m.at + 1e-9; t = std::min(t + 0.05, m.at + 1e-9)) {
            if (m.change && !changed && t >= m.changeAt) {
                // The clock is set to the exact change time while the preferences go in, so the
                // animation starts there even if the step falls later, say at 2.05 for a change at
                // 2.0.
                now = m.changeAt;
                m.change(prefs);
                preview.setPreferences(prefs);
                changed = true;
            }
            now = t;
            preview.player().tick();
            // Without this break the loop would not end, because the step above holds `t` at its
            // upper bound, where the condition stays true.
            if (t >= m.at) break;
        }
        // Drops the 1e-9 overshoot before painting.
        now = m.at;
        painter.save();
        // Integer division picks the row: the fourth moment, i = 3, lands at (168, 108).
        painter.translate(4 + double(i % 2) * 164, 4 + double(i / 2) * 104);
        // Only DrawChildren is passed, without DrawWindowBackground, so the sheet's grey isn't
        // painted over by a window background.
        preview.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.restore();
    }
    return image;
}

const auto stacks = [](Preferences& p) { p.layout = LayoutChoice::stacks; };
const auto counts = [](Preferences& p) { p.arrivalSignal = ArrivalSignal::count; };
const auto pile = [](Preferences& p) { p.pillPreview = true; };
const auto hotkey = [](Preferences& p) { p.hoverEnabled = false; };

}  // namespace

VIREKO_SHOT("preview-layout", [](const ShotContext&) {
    return sheet(ShelfPreview::Scene::layout,
                 {{DisplayStyleChoice::notch(), true, 2.2},
                  {DisplayStyleChoice::notch(), true, 3.6, stacks},
                  {DisplayStyleChoice::pill(PillSide::left), false, 2.2},
                  {DisplayStyleChoice::pill(PillSide::right), false, 3.6, stacks}});
});

// Switching the arrangement morphs the picture over 0.18 s: a third and two thirds of the way on the notch,
// and half way on the left and the right pill.
const auto toStacks = [](Preferences& p) { p.layout = LayoutChoice::stacks; };
VIREKO_SHOT("preview-layout-morph", [](const ShotContext&) {
    return sheet(ShelfPreview::Scene::layout,
                 {{DisplayStyleChoice::notch(), true, 2.06, {}, toStacks, 2.0},
                  {DisplayStyleChoice::notch(), true, 2.12, {}, toStacks, 2.0},
                  {DisplayStyleChoice::pill(PillSide::left), false, 2.09, {}, toStacks, 2.0},
                  {DisplayStyleChoice::pill(PillSide::right), false, 2.09, {}, toStacks, 2.0}});
});

VIREKO_SHOT("preview-signal", [](const ShotContext&) {
    return sheet(ShelfPreview::Scene::signal, {{DisplayStyleChoice::notch(), true, 1.3},
                                               {DisplayStyleChoice::notch(), true, 1.5, counts},
                                               {DisplayStyleChoice::pill(PillSide::bottom), false, 2.0, pile},
                                               {DisplayStyleChoice::notch(), false, 1.3}});
});

// A stronger glow chosen while the glow rests: its radius and core swell along the breathe curve, at 0, 0.24,
// 0.48 and 0.72 s after the change.
const auto strong = [](Preferences& p) { p.glowStrength = GlowStrength::strong; };
// The starting value, in place before the scene plays; otherwise the swell to strong would begin
// from whatever strength Preferences defaults to.
const auto subtle = [](Preferences& p) { p.glowStrength = GlowStrength::subtle; };
VIREKO_SHOT("preview-signal-strength", [](const ShotContext&) {
    return sheet(ShelfPreview::Scene::signal,
                 {{DisplayStyleChoice::notch(), true, 3.0, subtle, strong, 3.0},
                  {DisplayStyleChoice::notch(), true, 3.24, subtle, strong, 3.0},
                  {DisplayStyleChoice::notch(), true, 3.48, subtle, strong, 3.0},
                  {DisplayStyleChoice::notch(), true, 3.72, subtle, strong, 3.0}});
});

VIREKO_SHOT("preview-style", [](const ShotContext&) {
    return sheet(ShelfPreview::Scene::style, {{DisplayStyleChoice::notch(), true, 2.6},
                                              {DisplayStyleChoice::pill(PillSide::bottom), false, 3.0},
                                              {DisplayStyleChoice::pill(PillSide::left), false, 1.2},
                                              {DisplayStyleChoice::notch(), false, 1.3, hotkey}});
});

// The drawer content of the previews at the drawer's own size: each arrangement at rest and in its second
// beat (the next session selected, or the second deck lifted and fanned).
VIREKO_SHOT("preview-arrangements", [](const ShotContext&) {
    const DisplayLayout top(DisplayStyle::notch(), Rect(0, 0, 1512, 982), std::nullopt,
                            Rect(663, 950, 186, 32));
    const DisplayLayout side(DisplayStyle::pill(PillSide::left), Rect(0, 0, 1512, 982), std::nullopt,
                             std::nullopt);
    // Borrows its layout, so `top` and `side` must outlive the list of panels.
    struct Panel {
        const DisplayLayout* layout;
        ShelfLayoutKind kind;
    };
    // The order counts: the drawing loop treats the first two entries as the pair that shares a
    // column.
    const std::vector<Panel> panels{{&top, ShelfLayoutKind::rail},
                                    {&top, ShelfLayoutKind::stacks},
                                    {&side, ShelfLayoutKind::column},
                                    {&side, ShelfLayoutKind::sideStacks}};
    constexpr double gap = 16;
    double width = gap;
    double height = 0;
    // The tallest drawer sets the row height for both beats.
    for (const Panel& panel : panels) {
        const Size d = panel.layout->drawerSize(panel.kind);
        height = std::max(height, d.height);
    }
    const Size wide = top.drawerSize(ShelfLayoutKind::stacks);
    const Size narrow = side.drawerSize(ShelfLayoutKind::column);
    width = std::max(wide.width, top.drawerSize(ShelfLayoutKind::rail).width) + 2 * narrow.width + 4 * gap +
            side.drawerSize(ShelfLayoutKind::sideStacks).width;
    // Two rows with a gap above, between and below: a height of 300 would give 2 × 316 + 16 = 648.
    QImage image(QSize(int(width), int(2 * (height + gap) + gap)), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(236, 236, 236));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int beat = 0; beat < 2; ++beat) {
        double x = gap;
        // The second panel sits height / 2 + 8 below the first, so the pair stays apart only while
        // the first drawer is no taller than that.
        for (size_t i = 0; i < panels.size(); ++i) {
            const Panel& panel = panels[i];
            const Size d = panel.layout->drawerSize(panel.kind);
            // The two top arrangements share a column, one above the other.
            const double y =
                gap + (i < 2 ? double(i) * (height / 2 + gap / 2) : 0) + double(beat) * (height + gap);
            painter.save();
            painter.translate(x, y);
            painter.fillRect(QRectF(0, 0, d.width, d.height), Qt::black);
            MiniArrangement::Content content;
            content.kind = panel.kind;
            content.size = d;
            content.band = Motion::topBand(*panel.layout);
            content.bandTop = ShelfMetrics::bottomLift(*panel.layout);
            // The upper row shows beat 0 with nothing lifted, the lower row beat 1 with `lifted`
            // at 1.
            content.beat = beat;
            content.lifted = beat;
            ShelfPreview::paintArrangement(painter, content);
            painter.restore();
            // The first panel doesn't move x, which leaves the second beneath it; after the
            // second, x moves on by the wider of the two.
            if (i != 0)
                x += (i == 1 ? std::max(wide.width, top.drawerSize(ShelfLayoutKind::rail).width) : d.width) +
                     gap;
        }
    }
    return image;
});

}  // namespace vireko
