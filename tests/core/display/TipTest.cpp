// The tip timer's show, move-on, warm, dismiss and hide decisions, and the bubble's placement against the
// bounds and the rectangle to avoid.
#include "core/display/TipPlacement.h"
#include "core/display/TipTimer.h"
#include "tests/core/display/GeometryCompare.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;

namespace {

using Timer = TipTimer<int>;
using Phase = Timer::Phase;
constexpr int a = 1;
constexpr int b = 2;

Timer timer()
{
    return Timer(0.5, 0.24, 0.76);
}

Timer in(const Phase& phase)
{
    Timer t = timer();
    switch (phase.kind()) {
        case Phase::Kind::showing:
            t.rested(*phase.anchor(), 0);
            break;
        case Phase::Kind::warm:
            t.rested(a, 0);
            t.moved(false, phase.until() - 0.76);
            break;
        case Phase::Kind::held:
            t.dismiss(*phase.anchor());
            break;
        case Phase::Kind::idle:
            break;
    }
    return t;
}

}  // namespace

class TipTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every observation first lets a warm phase that ran out end, at exactly its end time included.
    void observationsEndAWarmPhaseFirst()
    {
        Timer moved = in(Phase::warm(10.76));
        moved.moved(false, 10.76);
        QCOMPARE(moved.phase(), Phase::idle());
        Timer rested = in(Phase::warm(10.76));
        rested.rested(std::nullopt, 11.0);
        QCOMPARE(rested.phase(), Phase::idle());
        Timer early = in(Phase::warm(10.76));
        early.moved(false, 10.75);
        QCOMPARE(early.phase(), Phase::warm(10.76));
    }

    void newTimer()
    {
        const Timer t = timer();
        QCOMPARE(t.phase(), Phase::idle());
        QCOMPARE(t.shown(), std::nullopt);
        QCOMPARE(t.current(), std::nullopt);
        QCOMPARE(t.rest(0), 0.5);
        QCOMPARE(t.delay(), 0.5);
        QCOMPARE(t.quickDelay(), 0.24);
        QCOMPARE(t.warmFor(), 0.76);
        // Durations are kept as given, even unusable ones.
        QCOMPARE(Timer(-1, 0, 1e9).delay(), -1.0);
    }

    void showAndMoveOn()
    {
        Timer t = timer();
        t.rested(a, 9);
        QCOMPARE(t.phase(), Phase::showing(a));
        QCOMPARE(t.shown(), std::optional(a));
        QCOMPARE(t.current(), std::optional(a));
        QCOMPARE(t.rest(9), 0.24);

        t.moved(true, 9.5);
        QCOMPARE(t.phase(), Phase::showing(a));
        t.moved(false, 10);
        QCOMPARE(t.phase(), Phase::warm(10.76));
        QCOMPARE(t.current(), std::nullopt);
        QCOMPARE(t.shown(), std::nullopt);

        QCOMPARE(t.rest(10.5), 0.24);
        QCOMPARE(t.rest(10.76), 0.5);  // warm only while the time lies before its end
        Timer ran = t;
        ran.tick(10.76);
        QCOMPARE(ran.phase(), Phase::idle());
        Timer early = t;
        early.tick(10.7);
        QCOMPARE(early.phase(), Phase::warm(10.76));

        t.rested(b, 10.6);
        QCOMPARE(t.phase(), Phase::showing(b));
        // A tip that shows restarts the cycle.
        t.moved(false, 11);
        QCOMPARE(t.phase(), Phase::warm(11.76));
        // Resting after the warm time has run out still brings the tip up; the owner waited the longer delay.
        t.rested(a, 12);
        QCOMPARE(t.phase(), Phase::showing(a));
        t.rested(b, 12.1);  // straight onto another label's tip
        QCOMPARE(t.phase(), Phase::showing(b));
    }

    void dismissed()
    {
        Timer showing = in(Phase::showing(a));
        showing.dismiss(b);
        QCOMPARE(showing.phase(), Phase::held(a));  // the argument is not consulted

        Timer held = in(Phase::held(a));
        QCOMPARE(held.phase(), Phase::held(a));
        QCOMPARE(held.current(), std::optional(a));
        QCOMPARE(held.shown(), std::nullopt);
        QCOMPARE(held.rest(0), 0.5);
        held.rested(a, 100);
        QCOMPARE(held.phase(), Phase::held(a));  // stays away however long the pointer rests
        held.moved(true, 101);
        QCOMPARE(held.phase(), Phase::held(a));
        held.dismiss(std::nullopt);
        QCOMPARE(held.phase(), Phase::held(a));
        held.dismiss(b);
        QCOMPARE(held.phase(), Phase::held(b));
        Timer other = held;
        other.rested(a, 102);
        QCOMPARE(other.phase(), Phase::showing(a));
        held.moved(false, 102);
        QCOMPARE(held.phase(), Phase::idle());

        Timer warm = in(Phase::warm(10.76));
        QCOMPARE(warm.phase(), Phase::warm(10.76));
        Timer warmOn = warm;
        warm.dismiss(std::nullopt);
        QCOMPARE(warm.phase(), Phase::idle());
        warmOn.dismiss(b);
        QCOMPARE(warmOn.phase(), Phase::held(b));

        Timer idle = timer();
        idle.dismiss(std::nullopt);
        QCOMPARE(idle.phase(), Phase::idle());
        idle.dismiss(a);
        QCOMPARE(idle.phase(), Phase::held(a));
    }

    void restingOnNothingOnlyTicks()
    {
        Timer warm = in(Phase::warm(10.76));
        warm.rested(std::nullopt, 10.5);
        QCOMPARE(warm.phase(), Phase::warm(10.76));
        warm.rested(std::nullopt, 11);
        QCOMPARE(warm.phase(), Phase::idle());
        Timer showing = in(Phase::showing(a));
        showing.rested(std::nullopt, 50);
        QCOMPARE(showing.phase(), Phase::showing(a));
        showing.reset();
        QCOMPARE(showing.phase(), Phase::idle());
    }

    void equality()
    {
        QVERIFY(Phase::showing(a) != Phase::held(a));
        QVERIFY(Phase::showing(a) != Phase::showing(b));
        QVERIFY(Phase::warm(1) != Phase::warm(2));
        QVERIFY(Timer(0.5, 0.24, 0.76) != Timer(0.5, 0.24, 0.75));
        QVERIFY(in(Phase::showing(a)) == in(Phase::showing(a)));
    }

    void placement_data()
    {
        QTest::addColumn<Size>("size");
        QTest::addColumn<Point>("origin");
        QTest::addColumn<bool>("top");
        QTest::addColumn<std::optional<Rect>>("avoid");
        QTest::addColumn<Rect>("expected");
        const std::optional<Rect> none;
        QTest::newRow("top") << Size{120, 18} << Point{40, 50} << true << none << Rect(31, 44, 120, 18);
        QTest::newRow("bottom") << Size{120, 18} << Point{40, 50} << false << none << Rect(31, 38, 120, 18);
        QTest::newRow("right edge") << Size{120, 18} << Point{700, 50} << true << none
                                    << Rect(592, 44, 120, 18);
        QTest::newRow("left edge") << Size{120, 18} << Point{5, 50} << true << none << Rect(8, 44, 120, 18);
        QTest::newRow("top edge") << Size{120, 18} << Point{40, 2} << true << none << Rect(31, 8, 120, 18);
        QTest::newRow("bottom edge") << Size{120, 18} << Point{40, 330} << false << none
                                     << Rect(31, 294, 120, 18);
        QTest::newRow("below the notch")
            << Size{150, 30} << Point{300, 20} << true << std::optional<Rect>(Rect(260, 0, 200, 32))
            << Rect(291, 32, 150, 30);
        QTest::newRow("clear of it") << Size{150, 30} << Point{300, 20} << true
                                     << std::optional<Rect>(Rect(600, 0, 100, 5)) << Rect(291, 14, 150, 30);
        // Dropping below the avoided rectangle still stays inside the bounds.
        QTest::newRow("avoid reaches low")
            << Size{150, 30} << Point{300, 20} << true << std::optional<Rect>(Rect(260, 0, 200, 300))
            << Rect(291, 282, 150, 30);
        QTest::newRow("larger than bounds")
            << Size{900, 400} << Point{300, 200} << true << none << Rect(8, 8, 704, 304);
        QTest::newRow("larger, any origin")
            << Size{900, 400} << Point{-50, 900} << false << none << Rect(8, 8, 704, 304);
    }
    void placement()
    {
        QFETCH(Size, size);
        QFETCH(Point, origin);
        QFETCH(bool, top);
        QFETCH(std::optional<Rect>, avoid);
        QFETCH(Rect, expected);
        const Rect bounds(8, 8, 704, 304);
        QCOMPARE(TipPlacement::frame(size, origin, top ? TipPlacement::Edge::top : TipPlacement::Edge::bottom,
                                     {9, 6}, bounds, avoid),
                 expected);
    }
};

VIREKO_TEST(TipTest)
#include "TipTest.moc"
