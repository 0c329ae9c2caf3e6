// Strip scrolling: wheel lines, touches with the rubber band at both ends, momentum, drags, and the settle.
#include "core/display/StripScroll.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>
#include <cmath>
#include <numbers>

using namespace vireko;

using Input = StripScroll::Input;
using Move = StripScroll::Move;
using Limits = StripScroll::Limits;

namespace {

const Limits limits(100, 200, 0.55, 0.5);

bool near(double a, double b, double tolerance = 0.005)
{
    return std::abs(a - b) <= tolerance;
}

}  // namespace

class StripScrollTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rubberBand()
    {
        QVERIFY(near(RubberBand::band(10, 100, 0.55), 5.2133));
        QCOMPARE(RubberBand::band(10, 0, 0.55), 0.0);
        QCOMPARE(RubberBand::band(0, 100, 0.55), 0.0);
        QCOMPARE(RubberBand::band(-5, 100, 0.55), 0.0);
        QCOMPARE(RubberBand::band(std::nan(""), 100, 0.55), 0.0);
        // Resistance grows: never reaching the dimension.
        QVERIFY(RubberBand::band(1e9, 100, 0.55) < 100);
        QVERIFY(RubberBand::band(20, 100, 0.55) > RubberBand::band(10, 100, 0.55));
        QVERIFY(near(RubberBand::offset(-10, 50, 100, 0.55), -5.2133));
        QVERIFY(near(RubberBand::offset(60, 50, 100, 0.55), 55.2133));
        QCOMPARE(RubberBand::offset(30, 50, 100, 0.55), 30.0);
        QCOMPARE(RubberBand::offset(50, 50, 100, 0.55), 50.0);
    }

    void settleSpring()
    {
        const ScrollSettle s{10, 100, 300, 4, 0.5};
        QCOMPARE(s.position(4), 10.0);
        QCOMPARE(s.position(3), 10.0);  // before its start it has not moved
        const double h = 1e-5;
        const double omega = 2 * std::numbers::pi / s.duration;
        QVERIFY(near((s.position(4 + h) - s.position(4)) / h, 300, 0.1));
        // Critically damped: x'' + 2ωx' + ω²(x − to) = 0 along the way.
        for (double t : {4.05, 4.2, 4.4, 4.7}) {
            const double x = s.position(t);
            const double v = (s.position(t + h) - s.position(t - h)) / (2 * h);
            const double a = (s.position(t + h) - 2 * x + s.position(t - h)) / (h * h);
            QVERIFY2(near(a + 2 * omega * v + omega * omega * (x - s.to), 0, 0.5),
                     qPrintable(QString::number(t)));
        }
        QVERIFY(near(s.position(4 + 10 * s.duration), 100, 1e-6));

        // Without velocity it approaches the target without crossing it.
        const ScrollSettle back{120, 100, 0, 0, 0.5};
        double previous = back.position(0);
        for (int i = 1; i <= 100; ++i) {
            const double x = back.position(i * 0.01);
            QVERIFY(x <= previous && x >= 100);
            previous = x;
        }

        QVERIFY(!s.isOver(4.7499));
        QVERIFY(s.isOver(4.75));
        QCOMPARE(s.unitVelocity(), 300.0 / 90);
        QCOMPARE((ScrollSettle{5, 5, 300, 0, 0.5}.unitVelocity()), 0.0);
        // A spring without time is at rest at its target rather than not-a-number.
        QCOMPARE((ScrollSettle{5, 9, 300, 0, 0}.position(0)), 9.0);
    }

    void limitsStoreNoNegativeEnd()
    {
        QCOMPARE(Limits(-5, 200, 0.55, 0.5).maxOffset, 0.0);
        QCOMPARE(Limits(std::nan(""), 200, 0.55, 0.5).maxOffset, 0.0);
        QCOMPARE(Limits(40, 200, 0.55, 0.5).maxOffset, 40.0);
    }

    void lines()
    {
        StripScroll s;
        QCOMPARE(s.handle(Input::line(80), 0, limits), Move::jump(80));
        QCOMPARE(s.handle(Input::line(40), 0, limits), Move::jump(100));
        QCOMPARE(s.handle(Input::line(-500), 0, limits), Move::jump(0));
        QCOMPARE(s.handle(Input::reveal(30), 0, limits), Move::glide(30));
        QCOMPARE(s.handle(Input::line(std::nan("")), 0, limits), Move::jump(0));
        QCOMPARE(s.offset(), 0.0);
    }

    void lineDuringSettle()
    {
        StripScroll s;
        const Limits wide(300, 200, 0.55, 0.5);
        QCOMPARE(s.release(300, 0, 10, wide).kind, Move::Kind::settle);
        const double drawn = s.shown(10.1);
        QVERIFY(drawn > 0 && drawn < 300);
        QCOMPARE(drawn, s.settle()->position(10.1));
        QCOMPARE(s.handle(Input::line(10), 10.1, wide), Move::jump(drawn + 10));
        QVERIFY(!s.settle());
    }

    void shownAfterSettle()
    {
        StripScroll s;
        s.release(100, 0, 0, limits);
        QVERIFY(s.shown(0.7) < 100);
        QCOMPARE(s.shown(0.75), 100.0);
        QCOMPARE(s.shown(5), 100.0);
    }

    void touchPullsPastBothEnds()
    {
        StripScroll s;
        QCOMPARE(s.handle(Input::touch(100), 0, limits), Move::jump(100));
        const Move past = s.handle(Input::touch(30), 0, limits);
        QVERIFY(near(past.offset, 115.24));
        // Scrolling back undoes the pull exactly.
        QCOMPARE(s.handle(Input::touch(-30), 0, limits), Move::jump(100));
        QCOMPARE(s.handle(Input::touch(-100), 0, limits), Move::jump(0));
        const Move below = s.handle(Input::touch(-30), 0, limits);
        QVERIFY(near(below.offset, -15.24));
        QCOMPARE(s.handle(Input::touch(30), 0, limits), Move::jump(0));
    }

    void liftedPastTheEnd()
    {
        StripScroll s;
        // The pull that draws the strip about 20 past the end.
        const double pull = limits.dimension / limits.coefficient * (1 / (1 - 20 / limits.dimension) - 1);
        s.handle(Input::touch(100 + pull), 0, limits);
        const double drawn = s.offset();
        QVERIFY(near(drawn, 120, 1e-9));
        QCOMPARE(s.handle(Input::lifted(), 3, limits), Move::settle(ScrollSettle{drawn, 100, 0, 3, 0.5}));
        QCOMPARE(s.offset(), 100.0);
        QCOMPARE(s.handle(Input::momentum(-5, 3.01), 3.01, limits), Move::none());
        // Lifted inside the range: nothing.
        StripScroll inside;
        inside.handle(Input::touch(50), 0, limits);
        QCOMPARE(inside.handle(Input::lifted(), 1, limits), Move::none());
        QCOMPARE(inside.handle(Input::momentum(-5, 1.01), 1.01, limits), Move::jump(45));
    }

    void spentMomentum()
    {
        StripScroll s;
        s.handle(Input::line(100), 0, limits);
        // Already at the end: the momentum is spent without a settle.
        QCOMPARE(s.handle(Input::momentum(5, 1.0), 1.0, limits), Move::none());
        QVERIFY(!s.settle());
        QCOMPARE(s.handle(Input::momentum(-5, 1.01), 1.01, limits), Move::none());
        QCOMPARE(s.handle(Input::momentumEnded(), 1.02, limits), Move::none());
        QCOMPARE(s.handle(Input::momentum(-5, 1.03), 1.03, limits), Move::jump(95));
        s.handle(Input::line(100), 1.04, limits);
        s.handle(Input::momentum(5, 1.05), 1.05, limits);
        // A new touch starts a fresh phase too.
        QCOMPARE(s.handle(Input::touch(-10), 1.06, limits), Move::jump(90));
        QCOMPARE(s.handle(Input::momentum(-5, 1.07), 1.07, limits), Move::jump(85));
    }

    void momentumIntoAnEnd()
    {
        StripScroll s;
        s.handle(Input::line(5), 0, limits);
        // The first momentum input counts as one frame after the last.
        QCOMPARE(s.handle(Input::momentum(-12, 2.0), 2.5, limits),
                 Move::settle(ScrollSettle{5, 0, -12 / (1.0 / 60), 2.5, 0.5}));
        QCOMPARE(s.offset(), 0.0);

        StripScroll quick;
        quick.handle(Input::line(50), 0, limits);
        QCOMPARE(quick.handle(Input::momentum(10, 1.0), 1.0, limits), Move::jump(60));
        // 1 ms later: the interval counts as 1/240 s.
        QCOMPARE(quick.handle(Input::momentum(50, 1.001), 1.001, limits),
                 Move::settle(ScrollSettle{60, 100, 50 / (1.0 / 240), 1.001, 0.5}));

        StripScroll slow;
        slow.handle(Input::line(50), 0, limits);
        slow.handle(Input::momentum(10, 1.0), 1.0, limits);
        QCOMPARE(slow.handle(Input::momentum(50, 1.05), 1.05, limits),
                 Move::settle(ScrollSettle{60, 100, 50 / (1.05 - 1.0), 1.05, 0.5}));
    }

    void momentumDuringSettle()
    {
        StripScroll s;
        s.release(80, 0, 0, limits);
        const StripScroll before = s;
        QCOMPARE(s.handle(Input::momentum(5, 2.0), 0.1, limits), Move::none());
        QCOMPARE(s.offset(), before.offset());
        QCOMPARE(s.settle(), before.settle());
        // Its time still counts for the next interval.
        QCOMPARE(s.handle(Input::press(), 2.0, limits), Move::jump(80));
        QCOMPARE(s.handle(Input::momentum(25, 2.001), 2.001, limits),
                 Move::settle(ScrollSettle{80, 100, 25 / (1.0 / 240), 2.001, 0.5}));
    }

    void press()
    {
        StripScroll s;
        QCOMPARE(s.handle(Input::press(), 0, limits), Move::none());
        s.release(100, 0, 0, limits);
        const double drawn = s.shown(0.1);
        QCOMPARE(s.handle(Input::press(), 0.1, limits), Move::jump(drawn));
        QVERIFY(!s.settle());
        QCOMPARE(s.offset(), drawn);

        // A settle past the end stopped where it is drawn settles back from there.
        StripScroll over;
        over.handle(Input::line(50), 0, limits);
        over.handle(Input::momentum(40, 1.0), 1.0, limits);
        over.handle(Input::momentumEnded(), 1.0, limits);
        over.handle(Input::momentum(60, 1.01), 1.01, limits);
        QCOMPARE(over.settle()->to, 100.0);
        const double beyond = over.shown(1.05);
        QVERIFY(beyond > 100);
        QCOMPARE(over.handle(Input::press(), 1.05, limits),
                 Move::settle(ScrollSettle{beyond, 100, 0, 1.05, 0.5}));

        // Pulled past the end by touch and pressed again: settles back, and the pull is forgotten.
        StripScroll pulled;
        pulled.handle(Input::touch(130), 0, limits);
        const double at = pulled.offset();
        QCOMPARE(pulled.handle(Input::press(), 1, limits), Move::settle(ScrollSettle{at, 100, 0, 1, 0.5}));
        QCOMPARE(pulled.handle(Input::touch(-10), 1.0 + 5, limits), Move::jump(90));
    }

    void touchDuringSettle()
    {
        StripScroll s;
        s.release(100, 0, 0, limits);
        const double drawn = s.shown(0.1);
        QCOMPARE(s.handle(Input::touch(5), 0.1, limits), Move::jump(drawn + 5));
        QVERIFY(!s.settle());
    }

    void releaseAndDrag()
    {
        StripScroll s;
        const Limits strip(300, 200, 0.55, 0.5);
        QCOMPARE(s.release(-40, -900, 0, strip), Move::none());
        QCOMPARE(s.release(1000, 1200, 2, strip), Move::settle(ScrollSettle{0, 300, 1200, 2, 0.5}));
        QCOMPARE(s.offset(), 300.0);

        QCOMPARE(s.drag(-30, strip), Move::jump(-RubberBand::band(30, 200, 0.55)));
        QVERIFY(!s.settle());
        QCOMPARE(s.drag(150, strip), Move::jump(150));
        QCOMPARE(s.release(150, 0, 3, strip), Move::none());
    }

    void refit()
    {
        StripScroll s;
        const Limits before(300, 200, 0.55, 0.5);
        const Limits after(120, 200, 0.55, 0.5);
        s.handle(Input::line(200), 0, before);
        QCOMPARE(s.refit(after), Move::jump(120));
        QCOMPARE(s.offset(), 120.0);

        StripScroll settling;
        settling.release(100, 0, 0, before);
        QCOMPARE(settling.refit(after), Move::none());
        QVERIFY(settling.settle());
    }
};

VIREKO_TEST(StripScrollTest)
#include "StripScrollTest.moc"
