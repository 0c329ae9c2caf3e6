// Timing curves against closed forms and their parametric definition, and animated values driven by curves
// and springs, retargeted in mid-flight.
#include "core/motion/Animation.h"
#include "core/motion/TimingCurve.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>
#include <cmath>

using namespace vireko;

namespace {

// Compares timing curves with values worked out independently, then follows animated values
// through delays, jumps and changes of target. bezier() gives one coordinate of a cubic running
// from 0 to 1, so calling it for x and for y with the same t yields a point that the curve must
// pass through. The animation tests pass each time in as a plain number of seconds, so no clock is
// involved and the results can be worked out by hand.
double bezier(double c1, double c2, double t)
{
    return 3 * (1 - t) * (1 - t) * t * c1 + 3 * (1 - t) * t * t * c2 + t * t * t;
}

}  // namespace

class CurveTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void closedForms()
    {
        // With the x controls at a third and two thirds, x(t) = t, so the curve is its y polynomial.
        const TimingCurve smoothstep(1.0 / 3, 0, 2.0 / 3, 1);
        const TimingCurve straight(1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3);
        // Twenty additions of 0.05 need not land exactly on 1, so the limit lies slightly above to
        // keep the last step.
        for (double x = 0; x <= 1.0001; x += 0.05) {
            QVERIFY(std::abs(smoothstep.value(x) - (3 * x * x - 2 * x * x * x)) < 1e-9);
            QVERIFY(std::abs(smoothstep.slope(x) - (6 * x - 6 * x * x)) < 1e-7);
            QVERIFY(std::abs(straight.value(x) - x) < 1e-9);
            QVERIFY(std::abs(TimingCurve::linear().value(x) - x) < 1e-9);
        }
        // The standard "ease" curve is at 0.8024 half-way.
        QVERIFY(std::abs(TimingCurve(0.25, 0.1, 0.25, 1).value(0.5) - 0.8024033877399112) < 1e-9);
    }

    void parametricDefinition_data()
    {
        QTest::addColumn<double>("x1");
        QTest::addColumn<double>("y1");
        QTest::addColumn<double>("x2");
        QTest::addColumn<double>("y2");
        QTest::newRow("ease in") << 0.42 << 0.0 << 1.0 << 1.0;
        QTest::newRow("ease out") << 0.0 << 0.0 << 0.58 << 1.0;
        QTest::newRow("ease in out") << 0.42 << 0.0 << 0.58 << 1.0;
        QTest::newRow("compare open") << 0.165 << 0.84 << 0.44 << 1.0;
        QTest::newRow("compare close") << 0.215 << 0.61 << 0.355 << 1.0;
        // With both x controls at 0, x = t³, which has no slope at the start, while y = 1 - (1 -
        // t)³. At t = 0.1 the curve is already at 0.271 for x = 0.001, which is hard on a solver
        // that divides by the slope of x.
        QTest::newRow("steep start") << 0.0 << 1.0 << 0.0 << 1.0;
    }
    void parametricDefinition()
    {
        QFETCH(double, x1);
        QFETCH(double, y1);
        QFETCH(double, x2);
        QFETCH(double, y2);
        const TimingCurve curve(x1, y1, x2, y2);
        for (double t = 0; t <= 1.0001; t += 0.01) {
            const double x = bezier(x1, x2, std::min(t, 1.0));
            const double y = bezier(y1, y2, std::min(t, 1.0));
            QVERIFY2(std::abs(curve.value(x) - y) < 1e-7, qPrintable(QString::number(t)));
        }
        QCOMPARE(curve.value(0), 0.0);
        QCOMPARE(curve.value(1), 1.0);
        QCOMPARE(curve.value(-0.5), 0.0);
        QCOMPARE(curve.value(1.5), 1.0);
        // Not a number reads as the start, so it can't spread into what is drawn.
        QCOMPARE(curve.value(std::nan("")), 0.0);
    }

    void symmetry()
    {
        QVERIFY(std::abs(TimingCurve::easeInOut().value(0.5) - 0.5) < 1e-12);
        for (double x = 0; x <= 1.0001; x += 0.1) {
            // Ease out is ease in turned half round about the point (0.5, 0.5).
            QVERIFY(std::abs(TimingCurve::easeOut().value(x) - (1 - TimingCurve::easeIn().value(1 - x))) <
                    1e-9);
            QVERIFY(TimingCurve::easeIn().value(x) <= x + 1e-12);
            QVERIFY(TimingCurve::easeOut().value(x) >= x - 1e-12);
        }
        QVERIFY(std::abs(TimingCurve::easeOut().slope(0) - 0) < 1e-12);
        QVERIFY(std::abs(TimingCurve::easeIn().slope(1) - 0) < 1e-12);
    }

    void curveAnimation()
    {
        AnimatedValue v(10);
        QCOMPARE(v.value(0), 10.0);
        QVERIFY(!v.isAnimating(0));
        // Called at 1.0 with a delay of 0.1, the curve runs from 1.1 to 1.6. At 1.35 it is
        // half-way, at 15.
        v.animate(20, Animation::easeInOut(0.5).delayed(0.1), 1.0);
        QCOMPARE(v.value(1.05), 10.0);  // still waiting
        QCOMPARE(v.velocity(1.05), 0.0);
        QVERIFY(std::abs(v.value(1.35) - 15) < 1e-9);
        // The curve's slope is per unit of progress, so it is multiplied by the distance, 10, and
        // divided by the duration.
        QVERIFY(std::abs(v.velocity(1.35) - 10 * TimingCurve::easeInOut().slope(0.5) / 0.5) < 1e-6);
        QVERIFY(v.isAnimating(1.59));
        QVERIFY(!v.isAnimating(1.6));
        QCOMPARE(v.value(1.6), 20.0);
        QCOMPARE(v.value(9), 20.0);

        // A curve started in mid-flight begins where the value is drawn.
        v.animate(0, Animation::easeOut(1), 2);
        const double drawn = v.value(2.5);
        v.animate(100, Animation::easeIn(1), 2.5);
        QCOMPARE(v.value(2.5), drawn);

        v.animate(7, Animation::none(), 3);
        QCOMPARE(v.value(3), 7.0);
        v.animate(8, Animation::easeOut(0), 3);  // no duration: a jump
        QCOMPARE(v.value(3), 8.0);
        QVERIFY(!v.isAnimating(3));
    }

    void delayedLinearCurveVelocity()
    {
        AnimatedValue v(0);
        // The movement lasts from 1.2 to 1.7 and covers 10 in half a second, which makes a steady
        // 20 per second.
        v.animate(10, Animation::timing(TimingCurve::linear(), 0.5).delayed(0.2), 1.0);
        QCOMPARE(v.velocity(1.1), 0.0);   // waiting
        QVERIFY(std::abs(v.velocity(1.3) - 20) < 1e-9);
        QVERIFY(std::abs(v.velocity(1.69) - 20) < 1e-6);
        QCOMPARE(v.velocity(1.7), 0.0);   // arrived
        QCOMPARE(v.velocity(2.0), 0.0);
    }

    void springAnimationRetargets()
    {
        AnimatedValue v(0);
        const Animation spring = Animation::makeSpring(0.45, 0.85);
        v.animate(1, spring, 0);
        QVERIFY(v.isAnimating(0.1));
        const double now = 0.15;
        const double position = v.value(now);
        const double speed = v.velocity(now);
        QVERIFY(speed > 0);
        // A new spring takes over both position and speed at the moment of the change; without the
        // speed the movement would visibly stop short.
        v.animate(0, Animation::makeSpring(0.3, 1.0), now);
        QCOMPARE(v.value(now), position);
        QCOMPARE(v.velocity(now), speed);
        // It keeps moving up for a moment before it turns back.
        QVERIFY(v.value(now + 0.01) > position);
        QVERIFY(!v.isAnimating(5));
        QCOMPARE(v.value(5), 0.0);

        v.animate(3, spring, 6);
        // Setting a value drops the running spring, its speed included, and needs no time.
        v.set(4);
        QVERIFY(!v.isAnimating(6));
        QCOMPARE(v.value(6.1), 4.0);
        QCOMPARE(v.velocity(6.1), 0.0);
    }
};

VIREKO_TEST(CurveTest)
#include "CurveTest.moc"
