// Scheduling classes: batch work entered and left, bulk threads lowered, the low I/O level set and read.
#include "core/queue/ThreadPriority.h"
#include "tests/support/TestRegistry.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <QtTest>
#include <thread>

using namespace vireko;

class ThreadPriorityTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each case runs on a thread of its own, as the classes stay with the thread.
    void batchScopeRestoresTheClassBefore()
    {
        bool inside = false, after = true, nested = false;
        std::thread([&] {
            {
                const ThreadPriority::BatchScope bulk;
                inside = ThreadPriority::isBatch();
                {
                    const ThreadPriority::BatchScope again;
                }
                nested = ThreadPriority::isBatch();  // an inner scope leaves the outer one's class
            }
            after = ThreadPriority::isBatch();
        }).join();
        QVERIFY(inside);
        QVERIFY(nested);
        QVERIFY(!after);
    }

    void bulkThreadsRunAsBatchAndNiced()
    {
        bool lowered = false, batch = false;
        int nice = 0;
        std::thread([&] {
            lowered = ThreadPriority::lowerThisThread();
            batch = sched_getscheduler(0) == SCHED_BATCH;
            nice = getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
        }).join();
        QVERIFY(lowered);
        QVERIFY(batch);
        QCOMPARE(nice, std::max(ThreadPriority::bulkNice, getpriority(PRIO_PROCESS, 0)));
    }

    void lowIoLevel()
    {
        int klass = -1, level = -1;
        bool set = false;
        std::thread([&] {
            const pid_t self = pid_t(syscall(SYS_gettid));
            set = ThreadPriority::setLowIo(self);
            klass = ThreadPriority::ioClass(self);
            level = ThreadPriority::ioLevel(self);
        }).join();
        QVERIFY(set);
        QCOMPARE(klass, 2);  // IOPRIO_CLASS_BE
        QCOMPARE(level, 7);  // its lowest level
    }
};

VIREKO_TEST(ThreadPriorityTest)
#include "ThreadPriorityTest.moc"
