// Pictures of the compare viewer in each mode, from two versions of a chart made in memory.
#include "app/canvas/AnimationScope.h"
#include "app/compare/CompareView.h"
#include "app/compare/ThreadDecoder.h"
#include "app/shots/ShotRegistry.h"
#include "core/compare/CompareState.h"
#include "core/motion/Motion.h"

#include <QPainter>
#include <QPainterPath>

namespace vireko {

namespace {

// Decodes at once, so the picture shows the decoded versions.
class ImmediateDecoder final : public CompareDecoder {
public:
    // Calls done before returning, on the caller's thread, so a picture never depends on a worker
    // finishing in time.
    void decode(const QUrl& file, double maxPixel, Done done) override
    {
        done(decodeCompareImage(file, maxPixel));
    }
};

// A bar chart the agent might have drawn; the revision recolours one bar and adds one.
QImage chart(int width, int height, bool revised)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 247));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything below is drawn in 800 by 600 units. At 1600 by 1200 the scale is 2, giving the
    // same chart with twice the detail; sizes that are not 4:3 would stretch it.
    p.scale(width / 800.0, height / 600.0);
    p.setPen(QPen(QColor(210, 210, 205), 1));
    // Six lines, from 120 to 520; the last is the baseline the bars stand on.
    for (int y = 120; y <= 520; y += 80)
        p.drawLine(80, y, 740, y);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(30);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(40, 40, 40));
    p.drawText(QRectF(80, 40, 660, 50), Qt::AlignLeft | Qt::AlignVCenter,
               revised ? QStringLiteral("Weekly captures (revised)") : QStringLiteral("Weekly captures"));
    // The revision also raises the second bar, from 280 to 310.
    const QList<int> heights = revised ? QList<int>{220, 310, 180, 360, 270} : QList<int>{220, 280, 180, 360};
    for (int i = 0; i < heights.size(); ++i) {
        QColor colour(217, 119, 87);
        if (revised && i == 2) colour = QColor(70, 130, 180);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // Bars grow upwards from 520: the fifth, 270 high, starts at x = 110 + 4 * 125 = 610 and y
        // = 250.
        p.drawRoundedRect(QRectF(110 + i * 125, 520 - heights[i], 80, heights[i]), 6, 6);
    }
    return image;
}

// `opening` > 0 draws the card that far (in seconds) into its zoom out of a thumbnail at the top left.
QImage render(const shots::ShotContext& context, CompareMode mode, int index, double wipe, double opening = 0)
{
    const QString first = context.scratch + QStringLiteral("/chart.png");
    const QString second = context.scratch + QStringLiteral("/chart~1.png");
    const QString third = context.scratch + QStringLiteral("/chart~2.png");
    // The first two files differ only in resolution, the third in content. Each shot writes them
    // again under the same names.
    chart(800, 600, false).save(first);
    chart(1600, 1200, false).save(second);
    chart(1600, 1200, true).save(third);
    // Ages count from the context's time, not the real clock, and the view gets the same moment as
    // today, so they stay the same in every run.
    const Date now(context.now);
    QList<CompareEntry> entries{
        {0,
         QUrl::fromLocalFile(first),
         now - 1070,
         QStringLiteral("Plot the weekly capture counts as bars"),
         {}},
        {1, QUrl::fromLocalFile(second), now - 610, QStringLiteral("Render it at twice the size"), {}},
        {2,
         QUrl::fromLocalFile(third),
         now - 89,
         QStringLiteral("Add this week and make the third bar blue"),
         {}},
    };
    // Declared before the state, which holds a pointer to it, so it is destroyed after the state.
    ImmediateDecoder decoder;
    CompareState state(&decoder);
    state.setTitle(QStringLiteral("weekly-captures.png"));
    state.surface = Size{840, 548};
    state.load(entries, std::nullopt, 1680);
    state.show(index);
    state.setMode(mode);
    state.setWipe(wipe);

    // The 840 by 548 surface with a margin of 32 on each side: 840 + 64 = 904 and 548 + 64 = 612.
    const QSize size(904, 612);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    {
        // The block ends this painter before another one opens on the same image below.
        QPainter p(&image);
        QLinearGradient backdrop(0, 0, 0, size.height());
        backdrop.setColorAt(0, QColor(58, 66, 84));
        backdrop.setColorAt(1, QColor(30, 34, 44));
        p.fillRect(image.rect(), backdrop);
    }
    // The view reads this variable through the reference, so time moves only when it is assigned.
    double clock = 0;
    CompareView view(state, [&clock] { return clock; });
    view.setToday([now] { return now; });
    view.resize(size);
    if (opening > 0) {
        const Rect surface(32, 32, 840, 548);
        const Rect thumbnail(60, 430, 112, 84);
        state.zoom = CompareGeometry::zoom(thumbnail, surface);
    }
    {
        // Presenting inside the scope gives the change its motion: the opening zoom, or none for a
        // card at rest.
        const AnimationScope zoom(opening > 0 ? Motion::compareOpen(Motion::Context{}) : Animation::none());
        state.setPresented(true);
    }
    if (opening <= 0) view.jumpToPresentation();
    // Set after presenting, so the zoom has started at 0 and is seen this far in; with 0.06 the
    // card is still growing.
    clock = opening;
    QImage card(size, QImage::Format_ARGB32_Premultiplied);
    card.fill(Qt::transparent);
    // Draws without the window background, so the transparent parts of the card let the backdrop
    // through.
    view.render(&card, QPoint(), QRegion(), QWidget::DrawChildren);
    QPainter p(&image);
    p.drawImage(0, 0, card);
    return image;
}

}  // namespace

VIREKO_SHOT("compare-step", [](const shots::ShotContext& c) { return render(c, CompareMode::step, 1, 0.5); });
VIREKO_SHOT("compare-wipe",
            [](const shots::ShotContext& c) { return render(c, CompareMode::wipe, 2, 0.42); });
VIREKO_SHOT("compare-difference",
            [](const shots::ShotContext& c) { return render(c, CompareMode::difference, 2, 0.5); });
VIREKO_SHOT("compare-opening",
            [](const shots::ShotContext& c) { return render(c, CompareMode::step, 2, 0.5, 0.06); });
// Index 0 is the oldest entry, so the wipe has no earlier version to compare with.
VIREKO_SHOT("compare-nothing-earlier",
            [](const shots::ShotContext& c) { return render(c, CompareMode::wipe, 0, 0.5); });

}  // namespace vireko
