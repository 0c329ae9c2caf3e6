// Which session was active last, and whether it was active within the last minute.
#include "core/engine/ActivityTracker.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

constexpr Date tenOClock(700000000.0);

}  // namespace

class ActivityTrackerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyTracker()
    {
        const ActivityTracker tracker;
        QCOMPARE(tracker.mostRecent(), std::nullopt);
        QCOMPARE(tracker.activeSession(tenOClock), std::nullopt);
    }

    void unsortedAndFoldersNotRecorded()
    {
        ActivityTracker tracker;
        tracker.touch(u"unsorted"_s, tenOClock);
        tracker.touch(u"folder:/home/me/Pictures"_s, tenOClock);
        QCOMPARE(tracker.mostRecent(), std::nullopt);
        QVERIFY(tracker.lastActive().empty());
    }

    void timeOnlyMovesForward()
    {
        ActivityTracker tracker;
        tracker.touch(u"A"_s, tenOClock + 5.0);
        tracker.touch(u"A"_s, tenOClock);
        QCOMPARE(tracker.lastActive().at(u"A"_s), tenOClock + 5.0);
        tracker.touch(u"A"_s, tenOClock + 6.0);
        QCOMPARE(tracker.lastActive().at(u"A"_s), tenOClock + 6.0);
    }

    void activeWithinTheMinute()
    {
        ActivityTracker tracker;
        tracker.touch(u"B"_s, tenOClock + 30.0);
        tracker.touch(u"A"_s, tenOClock);
        QCOMPARE(tracker.mostRecent(), u"B"_s);
        QCOMPARE(tracker.activeSession(tenOClock + 90.0), u"B"_s);
        QCOMPARE(tracker.activeSession(tenOClock + 91.0), std::nullopt);
        QCOMPARE(tracker.mostRecent(), u"B"_s);
        // A time after now counts as active; a wider window reaches further back.
        QCOMPARE(tracker.activeSession(tenOClock), u"B"_s);
        QCOMPARE(tracker.activeSession(tenOClock + 200.0, 170.0), u"B"_s);
    }

    void equalTimesChooseOneStably()
    {
        ActivityTracker tracker;
        tracker.touch(u"b"_s, tenOClock);
        tracker.touch(u"a"_s, tenOClock);
        QCOMPARE(tracker.mostRecent(), u"a"_s);
    }
};

VIREKO_TEST(ActivityTrackerTest)
#include "ActivityTrackerTest.moc"
