// Springs: the closed forms against the critically damped formula and a numerical integration, velocity,
// retargeting in mid-flight and the settle test.
#include "core/motion/Spring.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>
#include <cmath>
#include <numbers>

using namespace vireko;

namespace {

// Integrates x'' = −ω² (x − to) − 2ζω x' with small fourth-order Runge–Kutta steps.
void integrate(double response, double zeta, double from, double to, double v0, double until, double& x,
               double& v)
{
    const double w = 2 * std::numbers::pi / response;
    auto accel = [&](double pos, double vel) { return -w * w * (pos - to) - 2 * zeta * w * vel; };
    x = from;
    v = v0;
    const int steps = 20000;
    const double h = until / steps;
    for (int i = 0; i < steps; ++i) {
        const double k1x = v, k1v = accel(x, v);
        const double k2x = v + h / 2 * k1v, k2v = accel(x + h / 2 * k1x, v + h / 2 * k1v);
        const double k3x = v + h / 2 * k2v, k3v = accel(x + h / 2 * k2x, v + h / 2 * k2v);
        const double k4x = v + h * k3v, k4v = accel(x + h * k3x, v + h * k3v);
        x += h / 6 * (k1x + 2 * k2x + 2 * k3x + k4x);
        v += h / 6 * (k1v + 2 * k2v + 2 * k3v + k4v);
    }
}

}  // namespace

class SpringTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void criticallyDampedFormula()
    {
        const double response = 0.45;
        const double w = 2 * std::numbers::pi / response;
        const double from = 0, to = 1, v0 = 3, start = 10;
        const Spring spring({response, 1.0}, from, to, v0, start);
        for (double e : {0.0, 0.05, 0.1, 0.2, 0.45, 1.0}) {
            const double delta = from - to;
            const double expected = to + (delta + (w * delta + v0) * e) * std::exp(-w * e);
            QVERIFY2(std::abs(spring.position(start + e) - expected) < 1e-12, qPrintable(QString::number(e)));
        }
        QCOMPARE(spring.position(start), from);
        QCOMPARE(spring.position(start - 1), from);  // before its start it waits where it starts
        QCOMPARE(spring.velocity(start), v0);
    }

    void closedFormsAgainstIntegration_data()
    {
        QTest::addColumn<double>("zeta");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<double>("tolerance");
        QTest::newRow("critical") << 1.0 << 0.0 << 1e-7;
        QTest::newRow("critical thrown") << 1.0 << -8.0 << 1e-7;
        QTest::newRow("under 0.8") << 0.8 << 0.0 << 1e-7;
        QTest::newRow("under 0.3 thrown") << 0.3 << 5.0 << 1e-7;
        QTest::newRow("undamped") << 0.0 << 1.0 << 1e-7;
        QTest::newRow("over 1.5") << 1.5 << 2.0 << 1e-7;
        // Taken as critically damped: off by about the damping's own difference.
        QTest::newRow("nearly critical") << 0.9999999 << 1.0 << 1e-5;
    }
    void closedFormsAgainstIntegration()
    {
        QFETCH(double, zeta);
        QFETCH(double, velocity);
        QFETCH(double, tolerance);
        const double response = 0.4;
        const Spring spring({response, zeta}, 2, -1, velocity, 0);
        for (double t : {0.03, 0.1, 0.25, 0.6}) {
            double x = 0, v = 0;
            integrate(response, zeta, 2, -1, velocity, t, x, v);
            QVERIFY2(std::abs(spring.position(t) - x) < tolerance, qPrintable(QString::number(t)));
            QVERIFY2(std::abs(spring.velocity(t) - v) < 10 * tolerance, qPrintable(QString::number(t)));
        }
    }

    void underDampedOvershoots()
    {
        const Spring spring({0.45, 0.8}, 0, 1);
        double peak = 0;
        for (double t = 0; t < 1; t += 0.005)
            peak = std::max(peak, spring.position(t));
        // The overshoot of a damping fraction ζ is e^(−πζ/√(1−ζ²)).
        QVERIFY(std::abs(peak - 1 - std::exp(-std::numbers::pi * 0.8 / 0.6)) < 1e-3);
        const Spring critical({0.45, 1.0}, 0, 1);
        for (double t = 0; t < 2; t += 0.01)
            QVERIFY(critical.position(t) <= 1);
    }

    void retargetKeepsPositionAndVelocity()
    {
        const Spring first({0.45, 0.85}, 0, 1, 0, 0);
        const double now = 0.12;
        const Spring second = first.retargeted(0.25, now);
        QCOMPARE(second.position(now), first.position(now));
        QCOMPARE(second.velocity(now), first.velocity(now));
        QCOMPARE(second.target(), 0.25);
        QVERIFY(first.velocity(now) > 0);
        // The velocity stays continuous across the change: a step just before and just after agree.
        const double h = 1e-6;
        QVERIFY(std::abs(first.velocity(now - h) - second.velocity(now + h)) < 1e-3);
        QVERIFY(std::abs(second.position(3) - 0.25) < 1e-6);

        const Spring faster = first.retargeted(0.25, now, {0.2, 1.0});
        QCOMPARE(faster.position(now), first.position(now));
        QCOMPARE(faster.velocity(now), first.velocity(now));
        QCOMPARE(faster.parameters(), (SpringParameters{0.2, 1.0}));
    }

    void settles()
    {
        const Spring spring({0.45, 1.0}, 1, 0);
        QVERIFY(!spring.isSettled(0));
        // (1 + 2π) e^(−2π) ≈ 0.0136 after one response; well inside a thousandth after one and a half.
        QVERIFY(!spring.isSettled(0.45));
        QVERIFY(spring.isSettled(0.45 * 1.5));
        QVERIFY(!spring.isSettled(0.45 * 1.5, 1e-5));

        const Spring thrown({0.45, 1.0}, 0, 0, 10);  // no distance, but moving
        QVERIFY(!thrown.isSettled(0));
        QVERIFY(thrown.isSettled(2));
        QVERIFY(Spring({0.45, 1.0}, 3, 3).isSettled(0));

        const Spring bouncy({0.45, 0.3}, 0, 1);
        // Passing through the target at speed is not settled.
        double crossing = 0;
        for (double t = 0.01; t < 1; t += 0.0001)
            if (bouncy.position(t) >= 1) {
                crossing = t;
                break;
            }
        QVERIFY(crossing > 0);
        QVERIFY(!bouncy.isSettled(crossing));
    }

    void degenerateResponse()
    {
        for (double response : {0.0, -1.0, std::nan(""), HUGE_VAL}) {
            const Spring spring({response, 1.0}, 0, 5, 3);
            QCOMPARE(spring.position(0), 5.0);
            QCOMPARE(spring.velocity(0), 0.0);
            QVERIFY(spring.isSettled(0));
        }
        const Spring negative({0.4, -2.0}, 0, 1);  // counts as undamped: bounded
        for (double t = 0; t < 5; t += 0.1)
            QVERIFY(std::abs(negative.position(t)) <= 2 + 1e-9);
    }
};

VIREKO_TEST(SpringTest)
#include "SpringTest.moc"
