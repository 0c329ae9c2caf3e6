// The GUI thread's work queue: posted work, delayed work that a cancel stops, repeating work.
#include "app/compare/GuiQueue.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;

// Checks that queued work runs in the order it falls due and that a cancelled id stays silent; the
// work records into locals while QTRY_COMPARE runs the event loop until they match.
class GuiQueueTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runsPostedAndDelayedWorkButNotCancelledWork()
    {
        GuiQueue queue;
        QStringList ran;
        queue.post([&] { ran.append(QStringLiteral("posted")); });
        const auto cancelled = queue.after(0.01, [&] { ran.append(QStringLiteral("cancelled")); });
        queue.after(0.02, [&] { ran.append(QStringLiteral("later")); });
        queue.after(0.0, [&] { ran.append(QStringLiteral("soon")); });
        queue.cancel(cancelled);
        queue.cancel(cancelled);  // twice is harmless
        QVERIFY(queue.isCurrent());
        // Work due at 0 comes before work due at 0.02 although it was queued later. A cancel that
        // failed would put its entry, due at 0.01, before the last one, and the lists could not
        // match.
        QTRY_COMPARE(
            ran, (QStringList{QStringLiteral("posted"), QStringLiteral("soon"), QStringLiteral("later")}));
    }

    void delayedWorkMayScheduleMore()
    {
        GuiQueue queue;
        int count = 0;
        // The function refers to itself by reference, so it must outlive its last run. Runs one
        // and two queue another, the third does not.
        std::function<void()> again = [&] {
            if (++count < 3) queue.after(0, again);
        };
        queue.after(0, again);
        QTRY_COMPARE(count, 3);
    }

    void repeatsUntilCancelled()
    {
        GuiQueue queue;
        int ticks = 0;
        // Declared before the call so that the work can cancel itself from inside its own third
        // tick.
        WorkQueue::Id id = 0;
        id = queue.every(0.005, [&] {
            if (++ticks == 3) queue.cancel(id);
        });
        QTRY_COMPARE(ticks, 3);
        // Six more periods of 5 ms, enough for a stray fourth tick to show.
        QTest::qWait(30);
        QCOMPARE(ticks, 3);
    }
};

VIREKO_TEST(GuiQueueTest)
#include "GuiQueueTest.moc"
