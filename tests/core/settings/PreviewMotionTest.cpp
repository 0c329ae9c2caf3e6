// The previews' own motion: the glow's look swelling along the breathe curve, and the morph between two
// arrangements, each read on a clock the test moves.
#include "core/settings/GlowLookMotion.h"
#include "core/settings/PreviewMorph.h"
#include "core/settings/PreviewScene.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;

namespace {

// Checks two time-based motions by handing them explicit times, so that no test waits or depends
// on a real clock. A motion is started with a target or a starting arrangement, an animation and a
// start time, and is then asked for its value at later times. GlowLookMotion carries a glow look
// towards a new one and can be turned round on the way. PreviewMorph blends the drawer size and
// viewport of the arrangement being left into those of the new one, and counts as finished once
// its animation is over.
const Motion::Context ctx{1, false, false};

// The default of 1e-3 allows for curve values solved numerically and for expected fractions
// written with six digits. The comparison is strict, so a difference equal to the tolerance fails.
bool close(double a, double b, double tolerance = 1e-3)
{
    return std::abs(a - b) < tolerance;
}

}  // namespace

class PreviewMotionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Ease-in-out over 0.72 s: slow away from the old look, fastest half way, slow into the new one.
    void glowLookFollowsTheBreatheCurve_data()
    {
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<double>("fraction");
        QTest::newRow("start") << 0.0 << 0.0;
        // 0.18 s is a quarter of 0.72 s, yet the look has covered just 13 % of the way. The curve
        // is symmetric, so the fraction at three quarters is 1 - 0.129162 = 0.870838.
        QTest::newRow("quarter") << 0.18 << 0.129162;
        QTest::newRow("third") << 0.24 << 0.231775;
        QTest::newRow("half") << 0.36 << 0.5;
        QTest::newRow("three quarters") << 0.54 << 0.870838;
        QTest::newRow("end") << 0.72 << 1.0;
        // Past the end the look stays at the target and does not overshoot.
        QTest::newRow("after") << 2.0 << 1.0;
    }
    void glowLookFollowsTheBreatheCurve()
    {
        QFETCH(double, elapsed);
        QFETCH(double, fraction);
        const Motion::GlowLook subtle = Motion::glowLook(GlowStrength::subtle);
        const Motion::GlowLook strong = Motion::glowLook(GlowStrength::strong);
        GlowLookMotion look(subtle);
        // Starts at 10 rather than 0, so a mix-up of absolute time and elapsed time would show.
        look.animate(strong, Motion::breathe(ctx), 10);
        const Motion::GlowLook at = look.at(10 + elapsed);
        // The expected value is the straight blend of both looks by the curve's fraction; half way
        // it is their mean. The message prints the actual radius when the check fails.
        QVERIFY2(close(at.radius, subtle.radius + (strong.radius - subtle.radius) * fraction),
                 qPrintable(QString::number(at.radius)));
        QVERIFY(close(at.core, subtle.core + (strong.core - subtle.core) * fraction));
        // The end is exclusive: at exactly 0.72 s the motion no longer counts as moving.
        QCOMPARE(look.moving(10 + elapsed), elapsed < 0.72);
        // The target is the final look from the start, even while at() still returns something in
        // between.
        QCOMPARE(look.target(), strong);
    }

    void glowLookRetargetsFromWhereItIs()
    {
        const Motion::GlowLook subtle = Motion::glowLook(GlowStrength::subtle);
        const Motion::GlowLook strong = Motion::glowLook(GlowStrength::strong);
        GlowLookMotion look(subtle);
        look.animate(strong, Motion::breathe(ctx), 0);
        // Read before the next call, because animate() replaces the curve this value belongs to.
        const Motion::GlowLook half = look.at(0.36);
        // Back to subtle half way: no jump, then down to subtle along a new curve.
        look.animate(subtle, Motion::breathe(ctx), 0.36);
        QVERIFY(close(look.at(0.36).radius, half.radius));
        // The new curve takes its full 0.72 s from the turning point, so it ends at 1.08 and not
        // when the first one would have.
        QVERIFY(close(look.at(0.36 + 0.72).radius, subtle.radius));
        // No animation: the new look at once.
        look.animate(strong, Animation::none(), 2);
        // Compared exactly, as without an animation there is no blend that could leave a rounding
        // error.
        QCOMPARE(look.at(2), strong);
        QVERIFY(!look.moving(2));
    }

    void morphProgressAlongTheFilterCurve_data()
    {
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("active");
        QTest::newRow("start") << 0.0 << 0.0 << true;
        // The filter animation lasts 0.18 s, so 0.06 s is a third of it. The fraction equals that
        // of the breathe curve at its own third, 0.24 s of 0.72 s: same shape, shorter time.
        QTest::newRow("third") << 0.06 << 0.231775 << true;
        QTest::newRow("half") << 0.09 << 0.5 << true;
        QTest::newRow("two thirds") << 0.12 << 0.768225 << true;
        QTest::newRow("done") << 0.18 << 1.0 << false;
        QTest::newRow("long after") << 5.0 << 1.0 << false;
    }
    void morphProgressAlongTheFilterCurve()
    {
        QFETCH(double, elapsed);
        QFETCH(double, progress);
        QFETCH(bool, active);
        const PreviewDisplay d = PreviewDisplay::standard();
        PreviewMorph morph;
        // A morph that was never started already counts as complete, so a caller can ask for
        // progress without checking first.
        QCOMPARE(morph.progress(0), 1.0);
        QVERIFY(!morph.active(0));
        const MiniSpace from = LayoutScene::space(d, ShelfLayoutKind::rail);
        // Takes the arrangement being left: its kind, its viewport and its drawer size. The new
        // one is not stored here but passed in with each question, as drawer() does below.
        morph.start({ShelfLayoutKind::rail, from, d.layout.drawerSize(ShelfLayoutKind::rail)},
                    Motion::filter(ctx), 100);
        QVERIFY(close(morph.progress(100 + elapsed), progress));
        QCOMPARE(morph.active(100 + elapsed), active);
        // The old arrangement is available exactly as long as the morph is active, and is dropped
        // at the end.
        QCOMPARE(morph.leaving(100 + elapsed).has_value(), active);
        const Size to = d.layout.drawerSize(ShelfLayoutKind::stacks);
        const Size drawer = morph.drawer(to, 100 + elapsed);
        const Size rail = d.layout.drawerSize(ShelfLayoutKind::rail);
        // At progress 0 this is the rail's width and at 1 the new one; half way it is the mean of
        // both.
        QVERIFY(close(drawer.width, rail.width + (to.width - rail.width) * progress));
        QVERIFY(close(drawer.height, rail.height + (to.height - rail.height) * progress));
    }

    void morphedViewportKeepsThePictureSize()
    {
        // On a side pill the two arrangements are zoomed differently; between them the picture stays 160 ×
        // 100.
        const PreviewDisplay d = PreviewDisplay::describe(
            Rect(0, 0, 1512, 982), Rect(0, 0, 1512, 950), NotchGeometry{Rect(0, 0, 1512, 982), std::nullopt},
            DisplayStyleChoice::pill(PillSide::left), DockSide::bottom);
        const MiniSpace column = LayoutScene::space(d, ShelfLayoutKind::column);
        const MiniSpace side = LayoutScene::space(d, ShelfLayoutKind::sideStacks);
        // Makes sure the two zooms really differ, or the checks below would prove nothing. The
        // tighter tolerance lets even a small difference count.
        QVERIFY(!close(column.scale, side.scale, 1e-6));
        PreviewMorph morph;
        morph.start({ShelfLayoutKind::column, column, {}}, Motion::filter(ctx), 0);
        // 0.09 s is half of the 0.18 s, where the curve stands at 0.5.
        const MiniSpace mid = morph.space(side, 0.09);
        QVERIFY(close(mid.scale, (column.scale + side.scale) / 2));
        // The viewport's size has to follow from the blended zoom and cannot be blended on its
        // own. With zooms of 0.4 and 0.8 a 160 wide picture spans 400 and 200; the mean width 300
        // at the mean zoom 0.6 would give 180, not 160.
        QVERIFY(close(mid.size().width, previewSize.width));
        QVERIFY(close(mid.size().height, previewSize.height));
        // After the end the new space comes back exactly as it was passed in.
        QCOMPARE(morph.space(side, 0.2), side);
    }

    void aMorphWithoutAnimationEndsAtOnce()
    {
        PreviewMorph morph;
        morph.start({ShelfLayoutKind::rail, {}, {}}, Animation::none(), 0);
        QVERIFY(!morph.active(0));
        QCOMPARE(morph.progress(0), 1.0);
        // With no old arrangement on offer, the new one is shown alone from the very first moment.
        QVERIFY(!morph.leaving(0));
    }
};

VIREKO_TEST(PreviewMotionTest)
#include "PreviewMotionTest.moc"
