// The seen clock, the undo clock with its pauses, and the press gate, driven by explicit times.
#include "core/shelf/SeenClock.h"
#include "core/shelf/UndoClock.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>
#include <cmath>
#include <limits>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

IdSet ids(std::initializer_list<QString> list)
{
    return IdSet(list);
}

// The ids in the set's order.
QStringList listed(const IdSet& set)
{
    return QStringList(set.begin(), set.end());
}

}  // namespace

class ClocksTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void seenOnceAfterDelay()
    {
        SeenClock clock(0.5);
        QVERIFY(!clock.deadline());
        QVERIFY(clock.update(ids({u"a"_s}), 10.0).empty());
        QCOMPARE(clock.deadline(), 10.5);
        QVERIFY(clock.update(ids({u"a"_s}), 10.4).empty());
        QCOMPARE(listed(clock.update(ids({u"a"_s}), 10.5)), QStringList{u"a"_s});
        QVERIFY(!clock.deadline());
        QVERIFY(clock.update(ids({u"a"_s}), 11.0).empty());
        QVERIFY(clock.update({}, 11.5).empty());
        QVERIFY(clock.update(ids({u"a"_s}), 12.5).empty());  // reported stays reported
    }

    void breakRestartsTiming()
    {
        SeenClock clock(0.5);
        clock.update(ids({u"a"_s}), 10.0);
        clock.update({}, 10.2);
        QVERIFY(!clock.deadline());
        QVERIFY(clock.update(ids({u"a"_s}), 10.3).empty());
        QVERIFY(clock.update(ids({u"a"_s}), 10.5).empty());
        QCOMPARE(clock.deadline(), 10.8);
        QCOMPARE(listed(clock.update(ids({u"a"_s}), 10.8)), QStringList{u"a"_s});
    }

    void tolerance()
    {
        SeenClock clock(0.5);
        clock.update(ids({u"a"_s, u"b"_s}), 10.0);
        QVERIFY(clock.update(ids({u"a"_s, u"b"_s}), 10.499998).empty());
        QCOMPARE(listed(clock.update(ids({u"a"_s, u"b"_s}), 10.4999995)), (QStringList{u"a"_s, u"b"_s}));

        SeenClock instant(0);
        QCOMPARE(listed(instant.update(ids({u"x"_s}), 3.0)), QStringList{u"x"_s});
    }

    void dueInAscendingOrder()
    {
        SeenClock clock(0.5);
        clock.update(ids({u"b"_s, u"a"_s, u"C"_s, u"\U0001F600"_s, u"\uFF21"_s}), 1.0);
        QCOMPARE(listed(clock.update(ids({u"b"_s, u"a"_s, u"C"_s, u"\U0001F600"_s, u"\uFF21"_s}), 2.0)),
                 (QStringList{u"C"_s, u"a"_s, u"b"_s, u"\uFF21"_s, u"\U0001F600"_s}));
    }

    void nextDeadline()
    {
        SeenClock clock(0.5);
        clock.update(ids({u"a"_s}), 10.0);
        clock.update(ids({u"a"_s, u"b"_s}), 10.2);
        clock.update(ids({u"a"_s, u"b"_s, u"c"_s}), 10.3);
        QCOMPARE(clock.deadline(), 10.5);
        QCOMPARE(listed(clock.update(ids({u"a"_s, u"b"_s, u"c"_s}), 10.5)), QStringList{u"a"_s});
        QCOMPARE(clock.deadline(), 10.7);
        clock.update(ids({u"c"_s}), 10.6);  // b left view
        QCOMPARE(clock.deadline(), 10.8);
        clock.update({}, 10.65);
        QVERIFY(!clock.deadline());
    }

    void resetTimesAfresh()
    {
        SeenClock clock(0.5);
        clock.update(ids({u"a"_s}), 1.0);
        clock.update(ids({u"a"_s}), 1.5);
        clock.update(ids({u"b"_s}), 1.6);
        clock.reset();
        QCOMPARE(clock, SeenClock(0.5));
        QVERIFY(clock.update(ids({u"a"_s}), 2.0).empty());
        QCOMPARE(listed(clock.update(ids({u"a"_s}), 2.5)), QStringList{u"a"_s});
    }

    void undoClockStartedPaused()
    {
        UndoClock clock(4, 100, true);
        QVERIFY(clock.isPaused());
        QCOMPARE(clock.remaining(100), 4.0);
        QCOMPARE(clock.remaining(1000), 4.0);
        clock.setPaused(false, 200);
        QCOMPARE(clock.remaining(203), 1.0);
        QCOMPARE(clock.remaining(204), 0.0);
        QCOMPARE(clock.remaining(250), 0.0);
    }

    void undoClockPausedOnTheWay()
    {
        UndoClock clock(4, 10, false);
        clock.setPaused(true, 11);
        clock.setPaused(true, 30);  // already paused: the used second stays one
        clock.setPaused(false, 50);
        clock.setPaused(false, 51);  // already running: the start stays at 50
        QCOMPARE(clock.remaining(52), 1.0);
        clock.setPaused(true, 52);
        QCOMPARE(clock.remaining(90), 1.0);
        QCOMPARE(clock, [] {
            UndoClock same(4, 0, true);
            same.setPaused(false, 0);
            same.setPaused(true, 3);
            return same;
        }());
    }

    void undoClockEdges()
    {
        const UndoClock clock(4, 10, false);
        QCOMPARE(clock.remaining(8), 6.0);  // earlier than the start: not clamped to the window
        QCOMPARE(clock.window(), 4.0);
        QCOMPARE(clock.remaining(std::numeric_limits<double>::quiet_NaN()), 0.0);
        QCOMPARE(UndoClock(std::nan(""), 0, true).remaining(0), 0.0);
    }

    void pressGate()
    {
        PressGate gate;
        QVERIFY(gate.allowsTap());
        gate.dragged();
        QVERIFY(!gate.allowsTap());
        gate.dragged();
        QVERIFY(!gate.allowsTap());
        gate.pressBegan();
        QVERIFY(gate.allowsTap());
    }
};

VIREKO_TEST(ClocksTest)
#include "ClocksTest.moc"
