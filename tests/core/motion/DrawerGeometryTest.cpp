// The drawer's geometry per style at rest, part-way, open and overshooting, with and without reduce motion,
// in the panel's view coordinates.
#include "core/display/DrawerGrowth.h"
#include "core/motion/DrawerGeometry.h"
#include "core/motion/Motion.h"
#include "tests/core/display/GeometryCompare.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;

namespace {

// Checks the drawer's rectangles, corner radii and fade fractions against numbers worked out by
// hand, for a real notch, a hover notch and pills on three edges. The layouts below are constant
// and shared by the tests; geometry() turns one of them, a progress and some options into a
// DrawerGeometry. Layouts are given in screen coordinates with y growing upwards, while results
// are local to the panel with y growing downwards from its top. Where the growth isn't a straight
// mix, the expected frame comes from DrawerGrowth instead.
const Rect screen(0, 0, 1512, 982);
const Rect visible(0, 0, 1512, 950);

DrawerGeometry geometry(const DisplayLayout& layout, double progress, Size base, double trailing = 0,
                        bool halo = false, bool reduceMotion = false, double scale = 1, double message = 0)
{
    DrawerGeometry::Options o;
    o.trailing = trailing;
    o.halo = halo;
    o.local = DrawerGeometry::panelLocal(layout.panelFrame());
    o.base = base;
    o.message = message;
    o.scale = scale;
    // Set explicitly, false by default, so these results don't depend on the system's setting.
    o.reduceMotion = reduceMotion;
    return DrawerGeometry(layout, progress, o);
}

NotchShape notchShape(const DrawerShape& s)
{
    // std::get throws if the variant holds the other shape, so each use also checks that the style
    // produced a notch shape.
    return std::get<NotchShape>(s);
}

RoundedRectShape roundedShape(const DrawerShape& s)
{
    return std::get<RoundedRectShape>(s);
}

// The notch's upper edge is 950 + 32 = 982, the top of the screen. Within the panel at x 292,
// whose top is also 982, it starts at 660 - 292 = 368 and at y 0.
const DisplayLayout notch(DisplayStyle::notch(), screen, visible, Rect(660, 950, 192, 32));
const DisplayLayout hover(DisplayStyle::hoverNotch(), screen, visible);
const DisplayLayout left(DisplayStyle::pill(PillSide::left), screen, visible);
const DisplayLayout bottom(DisplayStyle::pill(PillSide::bottom), screen, visible);
const DisplayLayout right(DisplayStyle::pill(PillSide::right), screen, visible);
const Size wide{720, 320};
const Size tall{204, 880};

}  // namespace

class DrawerGeometryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void notchInterpolates()
    {
        // The panel is (292, 598, 928, 384): the notch is at (368, 0) and the open drawer at (104, 0) in it.
        const Rect rest(368, 0, 192, 32);
        // Centred under the notch: 104 + 720 / 2 and 368 + 192 / 2 are both 464.
        const Rect open(104, 0, 720, 320);
        const DrawerGeometry g0 = geometry(notch, 0, wide);
        QCOMPARE(g0.resting, rest);
        QCOMPARE(g0.rest, rest);
        QCOMPARE(g0.frame, rest);
        QCOMPARE(g0.reveal, 0.0);
        QCOMPARE(g0.signal, 1.0);
        QCOMPARE(g0.surface, 1.0);
        QVERIFY(g0.atRest);
        QCOMPARE(notchShape(g0.restShape), (NotchShape{NotchShape::Edge::top, 14, 7}));
        QCOMPARE(notchShape(g0.shape), (NotchShape{NotchShape::Edge::top, 14, 7}));

        const DrawerGeometry g3 = geometry(notch, 0.3, wide);
        // The signal fades out first, from 1 at rest through 0.5 here to 0 at 0.6. Only then does
        // the content start to show, half at 0.775 and fully at 0.95, so the two don't overlap.
        QCOMPARE(g3.signal, 0.5);
        QCOMPARE(g3.reveal, 0.0);
        QVERIFY(!g3.atRest);

        const DrawerGeometry g5 = geometry(notch, 0.5, wide);
        // Half-way between the two rectangles: x is (368 + 104) / 2, the width (192 + 720) / 2 and
        // the height (32 + 320) / 2.
        QCOMPARE(g5.frame, Rect(236, 0, 456, 176));
        QCOMPARE(g5.reveal, 0.0);
        QCOMPARE(notchShape(g5.shape), (NotchShape{NotchShape::Edge::top, 19, 9.5}));

        const DrawerGeometry g6 = geometry(notch, 0.6, wide);
        QCOMPARE(g6.signal, 0.0);
        QCOMPARE(g6.reveal, 0.0);
        QVERIFY(test::near(geometry(notch, 0.95, wide).reveal, 1.0));
        QVERIFY(test::near(geometry(notch, 0.775, wide).reveal, 0.5));

        const DrawerGeometry g1 = geometry(notch, 1, wide);
        QCOMPARE(g1.frame, open);
        QCOMPARE(g1.reveal, 1.0);
        QCOMPARE(notchShape(g1.shape), (NotchShape{NotchShape::Edge::top, 24, 12}));

        // Past 1 the frame extrapolates; everything else stays limited.
        const DrawerGeometry over = geometry(notch, 1.2, wide);
        // The same mix carried past the end: x is 368 - 1.2 * 264 = 51.2 and the width 192 + 1.2 *
        // 528 = 825.6.
        VIREKO_COMPARE_NEAR(over.frame, Rect(51.2, 0, 825.6, 377.6));
        QCOMPARE(over.reveal, 1.0);
        QCOMPARE(over.signal, 0.0);
        QCOMPARE(over.surface, 1.0);
        QCOMPARE(notchShape(over.shape), (NotchShape{NotchShape::Edge::top, 24, 12}));
    }

    void countRoom()
    {
        const DrawerGeometry counted = geometry(notch, 0, wide, 30);
        // The count's room is added on the right only: the width grows from 192 to 222 while x
        // stays at 368.
        QCOMPARE(counted.resting, Rect(368, 0, 222, 32));
        QCOMPARE(counted.counted, 1.0);
        QCOMPARE(geometry(notch, 0, wide, 12).counted, 0.5);
        // With the halo the count is not shown, whatever room is given.
        QCOMPARE(geometry(notch, 0, wide, 12, true).counted, 0.0);
        // A negative room counts as none.
        const DrawerGeometry negative = geometry(notch, 0, wide, -5);
        QCOMPARE(negative.resting, Rect(368, 0, 192, 32));
        QCOMPARE(negative.counted, 0.0);
        // So does a negative message band.
        QCOMPARE(geometry(notch, 1, wide, 0, false, false, 1, -40).frame, Rect(104, 0, 720, 320));
        // The message band adds its height below the drawer: 320 + 40.
        QCOMPARE(geometry(notch, 1, wide, 0, false, false, 1, 40).frame, Rect(104, 0, 720, 360));
    }

    void hoverNotchGrowsOutOfTheRestLine()
    {
        const Rect open(104, 0, 720, 320);
        // Centred on the resting rectangle: 384 + 80 and 364 + 100 are both 464.
        const Rect line(384, 0, 160, 3);
        const DrawerGeometry g0 = geometry(hover, 0, wide);
        QCOMPARE(g0.resting, Rect(364, 0, 200, 32));
        QCOMPARE(g0.rest, Rect(364, -32, 200, 32));  // hidden above the edge until a count shows
        QCOMPARE(g0.frame, line);
        QCOMPARE(g0.surface, 0.0);
        QCOMPARE(g0.reveal, 0.0);
        // The radii shrink with the shallow line: 3 of a rest depth of 32.
        QCOMPARE(notchShape(g0.shape), (NotchShape{NotchShape::Edge::top, 14 * 3 / 32.0, 7 * 3 / 32.0}));

        // The surface fades in between 0.02 and 0.1, so the bare line shows at first and 0.06 is
        // the middle.
        QCOMPARE(geometry(hover, 0.02, wide).surface, 0.0);
        QVERIFY(test::near(geometry(hover, 0.06, wide).surface, 0.5));
        QCOMPARE(geometry(hover, 0.1, wide).surface, 1.0);

        const DrawerGeometry g5 = geometry(hover, 0.5, wide);
        VIREKO_COMPARE_NEAR(g5.frame, DrawerGrowth::frame(line, open, 0.5, RectSide::minY, 0.1));
        QCOMPARE(g5.frame.minY(), 0.0);  // attached to the top edge
        // The radius follows the perceived progress and not the raw one, so it keeps step with the
        // frame's growth.
        QVERIFY(
            test::near(notchShape(g5.shape).bottomRadius, mix(14, 24, unit(DrawerGrowth::perceived(0.5)))));

        const DrawerGeometry g1 = geometry(hover, 1, wide);
        VIREKO_COMPARE_NEAR(g1.frame, open);
        QVERIFY(test::near(g1.reveal, 1.0));
        QVERIFY(test::near(notchShape(g1.shape).bottomRadius, 24));

        const DrawerGeometry over = geometry(hover, 1.2, wide);
        QVERIFY(over.frame.width() > open.width() && over.frame.height() > open.height());
        QCOMPARE(over.reveal, 1.0);
        QCOMPARE(over.surface, 1.0);
        QCOMPARE(over.signal, 0.0);
        QCOMPARE(notchShape(over.shape).bottomRadius, 24.0);
    }

    void hoverNotchShowingItsCount()
    {
        const DrawerGeometry g = geometry(hover, 0, wide, 12);
        QCOMPARE(g.counted, 0.5);
        QCOMPARE(g.resting, Rect(364, 0, 212, 32));
        // The rest rectangle slides down by the counted share of its depth: -32 + 0.5 * 32 = -16.
        QCOMPARE(g.rest, Rect(364, -16, 212, 32));  // half its depth out through the edge
        QCOMPARE(g.frame, g.rest);                  // growth starts from the rest rectangle
        QCOMPARE(g.surface, 1.0);
        // With the glow as the signal the count's room is closed: back to the line.
        const DrawerGeometry halo = geometry(hover, 0, wide, 12, true);
        QCOMPARE(halo.rest, Rect(364, -32, 212, 32));
        // The line is centred on the resting rectangle, which stays 12 wider even though the count
        // is closed: 364 + 212 / 2 - 160 / 2 = 390.
        QCOMPARE(halo.frame, Rect(390, 0, 160, 3));
        QCOMPARE(halo.surface, 0.0);
    }

    void pillsGrowOutOfTheirLine()
    {
        // Left pill in the panel (0, 0, 514, 954): card (10, 429.5), its line on the outer side.
        const DrawerGeometry g0 = geometry(left, 0, tall);
        QCOMPARE(g0.resting, Rect(10, 429.5, 132, 99));
        QCOMPARE(g0.rest, g0.resting);
        // Centred on the card's height: 429.5 + 99 / 2 = 479, and 479 - 48 / 2 = 455. The open
        // drawer keeps the same centre, 39 + 880 / 2.
        QCOMPARE(g0.frame, Rect(10, 455, 4, 48));
        QCOMPARE(g0.surface, 0.0);
        QCOMPARE(roundedShape(g0.restShape), RoundedRectShape::uniform(10));
        QCOMPARE(roundedShape(g0.shape), RoundedRectShape::uniform(10));
        QVERIFY(test::near(geometry(left, 0.06, tall).surface, 0.5));
        QCOMPARE(geometry(left, 0.1, tall).surface, 1.0);

        const Rect open(10, 39, 204, 880);
        const DrawerGeometry g5 = geometry(left, 0.5, tall);
        QCOMPARE(g5.frame.minX(), 10.0);
        VIREKO_COMPARE_NEAR(g5.frame,
                            DrawerGrowth::frame(Rect(10, 455, 4, 48), open, 0.5, RectSide::minX, 0.1));
        const DrawerGeometry g1 = geometry(left, 1, tall);
        VIREKO_COMPARE_NEAR(g1.frame, open);
        QVERIFY(test::near(roundedShape(g1.shape).topLeft, 24));
        QVERIFY(geometry(left, 1.2, tall).frame.width() > open.width());

        // Bottom pill in the panel (292, 0, 928, 394): its line on the card's lower side.
        const DrawerGeometry b0 = geometry(bottom, 0, wide);
        QCOMPARE(b0.resting, Rect(398, 285, 132, 99));
        // The line ends on the card's lower side, 380 + 4 = 285 + 99 = 384. That side stays put
        // while the drawer grows upwards, to 64 + 320 when open.
        QCOMPARE(b0.frame, Rect(440, 380, 48, 4));
        const DrawerGeometry b5 = geometry(bottom, 0.5, wide);
        QVERIFY(test::near(b5.frame.maxY(), 384));
        VIREKO_COMPARE_NEAR(geometry(bottom, 1, wide).frame, Rect(104, 64, 720, 320));

        // Right pill: the line on the outer, right side.
        const DrawerGeometry r0 = geometry(right, 0, tall);
        // The outer edge must hold still from the line through the growth, or the drawer would
        // drift away from the screen's edge.
        QCOMPARE(r0.frame.maxX(), r0.resting.maxX());
        QCOMPARE(r0.frame.width(), 4.0);
        QVERIFY(test::near(geometry(right, 0.5, tall).frame.maxX(), r0.resting.maxX()));

        // The scale multiplies the radii.
        QCOMPARE(roundedShape(geometry(left, 0, tall, 0, false, false, 0.5).restShape),
                 RoundedRectShape::uniform(5));
        QVERIFY(test::near(roundedShape(geometry(left, 1, tall, 0, false, false, 0.5).shape).topLeft, 12));
    }

    void customPillLine()
    {
        DrawerGeometry::Options o;
        o.local = DrawerGeometry::panelLocal(left.panelFrame());
        o.base = tall;
        o.reduceMotion = false;
        // The function's result replaces the usual line as it stands. The expected frame starts at
        // the resting card's corner, so the card is what it is handed.
        o.pillLine = [](const Rect& r) { return Rect(r.minX(), r.minY(), 2, 10); };
        QCOMPARE(DrawerGeometry(left, 0, o).frame, Rect(10, 429.5, 2, 10));
    }

    void reduceMotion()
    {
        // Just below the threshold the normal growth applies.
        const DrawerGeometry before = geometry(notch, 0.004, wide, 0, false, true);
        // At 0.004 the frame is still the plain mix of rest and open, and counts as at rest.
        VIREKO_COMPARE_NEAR(before.frame, mix(Rect(368, 0, 192, 32), Rect(104, 0, 720, 320), 0.004));
        QVERIFY(before.atRest);
        for (const DisplayLayout* layout : {&notch, &hover, &left}) {
            // The pointers are compared to tell the side pill from the notches, as it opens to the
            // tall size.
            const Size base = layout == &left ? tall : wide;
            const DrawerGeometry g = geometry(*layout, 0.005, base, 0, false, true);
            // From 0.005 on the frame is the open one at once. Only reveal and surface then follow
            // the progress, so the drawer fades in where it stands and nothing moves.
            QCOMPARE(g.frame, geometry(*layout, 1, base).frame);
            QCOMPARE(g.reveal, 0.005);
            QCOMPARE(g.surface, 0.005);
            QVERIFY(!g.atRest);
            const DrawerGeometry later = geometry(*layout, 0.5, base, 0, false, true);
            QCOMPARE(later.reveal, 0.5);
            QCOMPARE(later.surface, 0.5);
            QCOMPARE(later.signal, geometry(*layout, 0.5, base).signal);
        }
        QCOMPARE(notchShape(geometry(notch, 0.005, wide, 0, false, true).shape),
                 (NotchShape{NotchShape::Edge::top, 24, 12}));
        QCOMPARE(roundedShape(geometry(left, 0.005, tall, 0, false, true).shape),
                 RoundedRectShape::uniform(24));
    }

    void reduceMotionFromTheSettings()
    {
        FixedSystemSettings settings(true);
        Motion::setSystemSettings(&settings);
        // reduceMotion is left unset here, so that the value comes from the registered settings.
        DrawerGeometry::Options o;
        o.local = DrawerGeometry::panelLocal(notch.panelFrame());
        o.base = wide;
        const Rect snapped = DrawerGeometry(notch, 0.1, o).frame;
        // Unregistered before any check, because a failed check returns at once and would leave a
        // pointer to a local object behind.
        Motion::setSystemSettings(nullptr);
        const Rect moving = DrawerGeometry(notch, 0.1, o).frame;
        QCOMPARE(snapped, Rect(104, 0, 720, 320));
        QVERIFY(moving != snapped);
    }
};

VIREKO_TEST(DrawerGeometryTest)
#include "DrawerGeometryTest.moc"
