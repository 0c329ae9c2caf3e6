// Display-style changes: leave, apply and arrive, stale leave ends, settling, and the pulse rule.
#include "core/display/StyleChange.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;

namespace {

const DisplayStyleChoice notch = DisplayStyleChoice::notch();
const DisplayStyleChoice left = DisplayStyleChoice::pill(PillSide::left);
const DisplayStyleChoice bottom = DisplayStyleChoice::pill(PillSide::bottom);
using Action = StyleChange::Action;

}  // namespace

class StyleChangeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void start()
    {
        const StyleChange change(left);
        QCOMPARE(change.applied(), left);
        QCOMPARE(change.target(), left);
        QVERIFY(!change.isLeaving());
        QCOMPARE(change.generation(), 0);
    }

    void leaveThenArrive()
    {
        StyleChange change(notch);
        QCOMPARE(change.request(left, true, true), Action::leave(1));
        QVERIFY(change.isLeaving());
        QCOMPARE(change.applied(), notch);  // still showing while it sinks
        QCOMPARE(change.target(), left);
        QCOMPARE(change.leaveEnded(1), Action::apply(left, true, 2));
        QCOMPARE(change.applied(), left);
        QVERIFY(!change.isLeaving());
        QCOMPARE(change.generation(), 2);
    }

    void secondChangeDuringLeave()
    {
        StyleChange change(notch);
        QCOMPARE(change.request(left, true, true), Action::leave(1));
        QCOMPARE(change.request(bottom, true, true), Action::none());
        QCOMPARE(change.target(), bottom);
        // The first choice never shows: the leave ends with the newest target.
        QCOMPARE(change.leaveEnded(1), Action::apply(bottom, true, 2));
    }

    void backAgainDuringLeave()
    {
        StyleChange change(notch);
        QCOMPARE(change.request(left, true, true), Action::leave(1));
        QCOMPARE(change.request(notch, true, true), Action::apply(notch, true, 2));
        QVERIFY(!change.isLeaving());
        QCOMPARE(change.leaveEnded(1), Action::none());  // the pending leave end is stale
        QCOMPARE(change.applied(), notch);
        QCOMPARE(change.generation(), 2);
    }

    void notAnimated()
    {
        StyleChange change(notch);
        QCOMPARE(change.request(left, true, false), Action::apply(left, false, 1));
        QCOMPARE(change.request(left, true, false), Action::none());
        QCOMPARE(change.generation(), 1);
        // During a leave a request that may not animate applies at once, even for the style showing.
        QCOMPARE(change.request(bottom, true, true), Action::leave(2));
        QCOMPARE(change.request(left, true, false), Action::apply(left, false, 3));
        QVERIFY(!change.isLeaving());
    }

    void nothingShowsAtRest()
    {
        StyleChange change(notch);
        QCOMPARE(change.request(left, false, true), Action::apply(left, true, 1));
        QCOMPARE(change.applied(), left);
        QVERIFY(!change.isLeaving());
    }

    void sameStyleChangesNothing()
    {
        StyleChange change(left);
        const StyleChange before = change;
        QCOMPARE(change.request(left, true, true), Action::none());
        QCOMPARE(change.request(left, false, false), Action::none());
        QCOMPARE(change, before);
    }

    void staleOrIdleLeaveEnds()
    {
        StyleChange change(notch);
        QCOMPARE(change.leaveEnded(0), Action::none());
        QCOMPARE(change.request(left, true, true), Action::leave(1));
        const StyleChange leaving = change;
        QCOMPARE(change.leaveEnded(0), Action::none());
        QCOMPARE(change.leaveEnded(2), Action::none());
        QCOMPARE(change, leaving);
    }

    void settle()
    {
        StyleChange change(notch);
        QCOMPARE(change.settle(), Action::none());
        QCOMPARE(change.request(left, true, true), Action::leave(1));
        QCOMPARE(change.request(bottom, true, true), Action::none());
        // Opening the drawer during a leave applies the target at once, without arrival.
        QCOMPARE(change.settle(), Action::apply(bottom, false, 2));
        QCOMPARE(change.applied(), bottom);
        QCOMPARE(change.leaveEnded(1), Action::none());
    }

    void actionsCompareByCaseAndPayload()
    {
        QVERIFY(Action::leave(1) != Action::leave(2));
        QVERIFY(Action::apply(left, true, 1) != Action::apply(left, false, 1));
        QVERIFY(Action::apply(left, true, 1) != Action::apply(bottom, true, 1));
        QVERIFY(Action::none() != Action::leave(0));
    }

    void pulses()
    {
        QVERIFY(StyleChange::pulses(false, false));
        QVERIFY(!StyleChange::pulses(true, false));
        QVERIFY(!StyleChange::pulses(false, true));
        QVERIFY(!StyleChange::pulses(true, true));
    }
};

VIREKO_TEST(StyleChangeTest)
#include "StyleChangeTest.moc"
