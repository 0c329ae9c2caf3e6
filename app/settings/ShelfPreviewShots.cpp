// Pictures of the settings panes' live previews at fixed moments of their scenes, four to a sheet.
#include "app/settings/ShelfPreview.h"
#include "app/shots/ShotRegistry.h"
#include "core/display/DisplayStyle.h"

#include <QPainter>

using namespace Qt::StringLiterals;
using vireko::shots::ShotContext;

namespace vireko {

namespace {

// One picture on a sheet: the display style, whether the screen has a notch, the scene time to
// stop at and a change to the preferences. The default setup does nothing, so sheet() can call it
// without a check.
struct Moment {
    DisplayStyleChoice style;
    bool notch = false;
    double at = 0;
    std::function<void(Preferences&)> setup = [](Preferences&) {};
};

PreviewDisplay displayFor(const Moment& m)
{
    // The notch spans x 663 to 849, centred on 756, half of 1512. Its y runs from 950 to 982, the
    // frame's upper edge with y growing upwards, and the usable area ends at 950, just beneath it.
    const Rect frame(0, 0, 1512, 982);
    const NotchGeometry g{frame, m.notch ? std::optional<Rect>(Rect(663, 950, 186, 32)) : std::nullopt};
    return PreviewDisplay::describe(frame, Rect(0, 70, 1512, 880), g, m.style, DockSide::bottom);
}

QImage sheet(ShelfPreview::Scene scene, const std::vector<Moment>& moments)
{
    constexpr int zoom = 3;
    // Four cells of 160 by 100 with 4 units around and between them make 332 by 212, or 996 by 636
    // pixels at zoom 3.
    QImage image(QSize(160 * 2 + 12, 100 * 2 + 12) * zoom, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(236, 236, 236));
    QPainter painter(&image);
    painter.scale(zoom, zoom);
    // Moments past the fourth are left out; with fewer, the remaining cells stay plain grey.
    for (size_t i = 0; i < moments.size() && i < 4; ++i) {
        const Moment& m = moments[i];
        double now = 0;
        // Each moment gets its own preview, so nothing carries over from the cell before. Its
        // clock reads `now` by reference, which lets the loop below set the time.
        ShelfPreview preview(scene, [&now] { return now; });
        Preferences prefs;
        prefs.displayStyle = m.style;
        m.setup(prefs);
        preview.setDisplay(displayFor(m));
        preview.setPreferences(prefs);
        preview.setReduceMotion(false);
        preview.setPlaying(true);
        // The scene is played from 0 in small steps rather than set to its end, so whatever builds
        // up from tick to tick is there. Even a moment at 0 gets one tick.
        for (double t = 0; t <= m.at; t += 0.05) {
            now = t;
            preview.player().tick();
        }
        painter.save();
        // The fourth cell, i = 3, has column 1 and row 1 and so starts at (168, 108).
        painter.translate(4 + double(i % 2) * 164, 4 + double(i / 2) * 104);
        // Without DrawWindowBackground the preview's own window background is not painted, and the
        // sheet's grey shows behind it.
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

// The last cell asks for the notch style on a screen that has no notch.
VIREKO_SHOT("preview-signal", [](const ShotContext&) {
    return sheet(ShelfPreview::Scene::signal, {{DisplayStyleChoice::notch(), true, 1.3},
                                               {DisplayStyleChoice::notch(), true, 1.5, counts},
                                               {DisplayStyleChoice::pill(PillSide::bottom), false, 2.0, pile},
                                               {DisplayStyleChoice::notch(), false, 1.3}});
});

VIREKO_SHOT("preview-style", [](const ShotContext&) {
    return sheet(ShelfPreview::Scene::style, {{DisplayStyleChoice::notch(), true, 2.6},
                                              {DisplayStyleChoice::pill(PillSide::bottom), false, 3.0},
                                              {DisplayStyleChoice::pill(PillSide::left), false, 1.2},
                                              {DisplayStyleChoice::notch(), false, 1.3, hotkey}});
});

}  // namespace vireko
