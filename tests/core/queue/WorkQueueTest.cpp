// The serial work queues: order of work, delays, cancelling, repeating timers and descriptor watches.
#include "core/queue/WorkQueue.h"
#include "tests/support/TestRegistry.h"

#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>
#include <QtTest>
#include <atomic>
#include <future>
#include <limits>
#include <memory>
#include <vector>

using namespace vireko;

namespace {

double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

class WorkQueueTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void virtualTimeOrder()
    {
        VirtualQueue q;
        std::vector<int> ran;
        std::vector<double> at;
        q.after(2.0, [&] {
            ran.push_back(2);
            at.push_back(q.now());
        });
        q.after(0.5, [&] {
            ran.push_back(1);
            at.push_back(q.now());
        });
        const auto cancelled = q.after(1.0, [&] { ran.push_back(99); });
        q.post([&] { ran.push_back(0); });
        q.cancel(cancelled);
        q.advance(1.0);
        QCOMPARE(ran, (std::vector<int>{0, 1}));
        QCOMPARE(at[0], 1000.5);
        q.advance(1.0);
        QCOMPARE(ran, (std::vector<int>{0, 1, 2}));
        QCOMPARE(at[1], 1002.0);
        QCOMPARE(q.now(), 1002.0);
        // Work scheduled by due work at the same instant runs in the same advance.
        q.after(1.0, [&] { q.after(0.0, [&] { ran.push_back(3); }); });
        q.advance(1.0);
        QCOMPARE(ran.back(), 3);
    }

    void virtualRepeating()
    {
        VirtualQueue q;
        int ticks = 0;
        const auto id = q.every(3600.0, [&] { ++ticks; });
        q.advance(3600.0 * 3 + 1);
        QCOMPARE(ticks, 3);
        q.cancel(id);
        q.advance(3600.0 * 3);
        QCOMPARE(ticks, 3);
        QCOMPARE(q.pendingTimers(), std::size_t(0));
    }

    void threadQueueRunsInOrderOnItsThread()
    {
        ThreadQueue q("test-queue");
        std::vector<int> ran;
        bool onQueue = false;
        for (int i = 0; i < 100; ++i)
            q.post([&, i] { ran.push_back(i); });
        q.sync([&] { onQueue = q.isCurrent(); });
        QVERIFY(onQueue);
        QVERIFY(!q.isCurrent());
        QCOMPARE(ran.size(), std::size_t(100));
        QVERIFY(std::is_sorted(ran.begin(), ran.end()));
        // sync from inside the queue runs inline instead of deadlocking.
        int inner = 0;
        q.sync([&] { q.sync([&] { inner = 1; }); });
        QCOMPARE(inner, 1);
    }

    void threadQueueTimers()
    {
        ThreadQueue q;
        std::atomic<int> fired{0};
        std::atomic<int> cancelledFired{0};
        const double start = q.now();
        std::atomic<double> firedAt{0};
        q.after(0.05, [&] {
            firedAt = q.now();
            ++fired;
        });
        const auto id = q.after(0.02, [&] { ++cancelledFired; });
        q.cancel(id);
        QTRY_COMPARE_WITH_TIMEOUT(fired.load(), 1, 2000);
        QVERIFY(firedAt - start >= 0.05);
        QCOMPARE(cancelledFired.load(), 0);

        std::atomic<int> ticks{0};
        const auto tick = q.every(0.01, [&] { ++ticks; });
        QTRY_VERIFY_WITH_TIMEOUT(ticks.load() >= 3, 2000);
        q.cancel(tick);
        q.sync([] {});
        const int after = ticks.load();
        QTest::qWait(50);
        QCOMPARE(ticks.load(), after);
    }

    // Delays beyond what poll and the timerfd take in one go, and ones no clock reaches.
    void farTimersKeepTheQueueWorking_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("repeating");
        const double day = 86400;
        const double forever = std::numeric_limits<double>::infinity();
        QTest::newRow("24.9 days") << 24.9 * day << false;
        QTest::newRow("24.9 days, repeating") << 24.9 * day << true;
        QTest::newRow("a year") << 365 * day << false;
        QTest::newRow("1e300 s") << 1e300 << false;
        QTest::newRow("infinite") << forever << false;
        QTest::newRow("infinite, repeating") << forever << true;
    }

    void farTimersKeepTheQueueWorking()
    {
        QFETCH(double, seconds);
        QFETCH(bool, repeating);
        ThreadQueue q;
        std::atomic<int> far{0};
        const auto id = repeating ? q.every(seconds, [&] { ++far; }) : q.after(seconds, [&] { ++far; });
        // Twice, so that the loop has waited with the far timer as its next one at least once.
        QVERIFY(q.sync([] {}));
        QVERIFY(q.sync([] {}));
        std::atomic<int> near{0};
        q.after(0.01, [&] { ++near; });
        QTRY_COMPARE_WITH_TIMEOUT(near.load(), 1, 30000);
        QCOMPARE(far.load(), 0);
        q.cancel(id);

        VirtualQueue v;
        int virtualFar = 0;
        repeating ? v.every(seconds, [&] { ++virtualFar; }) : v.after(seconds, [&] { ++virtualFar; });
        v.advance(86400);
        QCOMPARE(virtualFar, 0);
        QCOMPARE(v.pendingTimers(), size_t(1));
    }

    void threadQueueWatchesDescriptors()
    {
        ThreadQueue q;
        const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        std::atomic<int> reads{0};
        const auto id = q.whenReadable(fd, [&] {
            std::uint64_t v;
            if (read(fd, &v, sizeof v) == sizeof v) reads += static_cast<int>(v);
        });
        const std::uint64_t two = 2;
        QCOMPARE(write(fd, &two, sizeof two), ssize_t(sizeof two));
        QTRY_COMPARE_WITH_TIMEOUT(reads.load(), 2, 2000);
        q.cancel(id);
        q.sync([] {});
        QCOMPARE(write(fd, &two, sizeof two), ssize_t(sizeof two));
        QTest::qWait(30);
        QCOMPARE(reads.load(), 2);
        close(fd);
    }

    void aClosedDescriptorIsDropped()
    {
        ThreadQueue q;
        const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        std::atomic<int> calls{0};
        q.whenReadable(fd, [&] { ++calls; });
        q.sync([] {});
        close(fd);      // its owner forgot to cancel first
        q.post([] {});  // wake the loop so that it polls the closed descriptor
        q.sync([] {});
        // An idle queue costs no processor time, instead of waking for the dead descriptor over and over.
        const double before = processorSeconds();
        QTest::qWait(200);
        QVERIFY2(processorSeconds() - before < 0.05, "the queue kept waking for a closed descriptor");
        std::atomic<int> ticks{0};
        q.after(0.01, [&] { ++ticks; });
        QTRY_COMPARE_WITH_TIMEOUT(ticks.load(), 1, 2000);  // and it still runs its work
        QCOMPARE(calls.load(), 0);
    }

    void stopDropsPendingWork()
    {
        std::atomic<int> ran{0};
        {
            ThreadQueue q;
            q.after(10.0, [&] { ++ran; });
            q.stop();
            q.post([&] { ++ran; });
            QVERIFY(!q.sync([&] { ++ran; }));  // returns at once on a stopped queue
        }
        QCOMPARE(ran.load(), 0);
    }

    void syncSaysWhetherItRan()
    {
        ThreadQueue q;
        bool ran = false;
        QVERIFY(q.sync([&] { ran = true; }));
        QVERIFY(ran);
        VirtualQueue v;
        QVERIFY(v.sync([] {}));
    }

    // A caller whose task is still queued when the queue stops is released and told it did not run, rather
    // than waiting until the queue object is destroyed.
    void syncQueuedBeforeStopIsReleased()
    {
        auto q = std::make_unique<ThreadQueue>();
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::promise<void> blocking;
        // The work running when the queue stops is the one that stops it, so the caller's task is still
        // queued behind it (or, had the caller been slow, finds the queue stopping).
        q->post([&, released] {
            blocking.set_value();
            released.wait();
            q->stop();
        });
        blocking.get_future().wait();
        std::atomic<bool> ran{false};
        auto result = std::async(std::launch::async, [&] { return q->sync([&] { ran = true; }); });
        QTest::qWait(50);  // time for the caller to queue its task
        release.set_value();
        const bool returned = result.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        q.reset();  // releases a caller still waiting, so that a failure ends
        QVERIFY2(returned, "sync kept waiting after the queue had stopped");
        QVERIFY(!result.get());
        QVERIFY(!ran);
    }

    // A queue destroyed by its own work ends its loop once that work returns; the work after it is dropped
    // without running (the address sanitizer sees the loop touch freed memory when the queue is not kept).
    void destroyedFromItsOwnWork()
    {
        auto q = std::make_unique<ThreadQueue>();
        std::promise<void> go;
        std::shared_future<void> started = go.get_future().share();
        std::promise<void> destroyed;
        auto token = std::make_shared<int>(0);
        const std::weak_ptr<int> watch = token;
        std::atomic<bool> laterRan{false};
        q->post([started] { started.wait(); });
        q->post([&] {
            q.reset();
            destroyed.set_value();
        });
        q->post([&, token] { laterRan = true; });
        token.reset();
        go.set_value();
        destroyed.get_future().wait();
        QVERIFY(!q);
        QTRY_VERIFY_WITH_TIMEOUT(watch.expired(), 2000);
        QVERIFY(!laterRan);
    }

    void dueTimerTakesItsTurnAmongSteadyPosting_data()
    {
        QTest::addColumn<bool>("threaded");
        QTest::addColumn<bool>("descriptor");
        QTest::newRow("thread queue, timer") << true << false;
        QTest::newRow("thread queue, descriptor") << true << true;
        QTest::newRow("virtual queue, timer") << false << false;
        QTest::newRow("virtual queue, descriptor") << false << true;
    }

    // Work that keeps posting more work must not hold back a timer that falls due or a descriptor that
    // turns readable: each gets its turn behind the work posted before it.
    void dueTimerTakesItsTurnAmongSteadyPosting()
    {
        QFETCH(bool, threaded);
        QFETCH(bool, descriptor);
        constexpr int chain = 20000;
        std::unique_ptr<WorkQueue> q;
        if (threaded)
            q = std::make_unique<ThreadQueue>();
        else
            q = std::make_unique<VirtualQueue>();
        const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        std::atomic<int> posted{0};
        std::atomic<int> postedWhenDue{-1};
        std::promise<void> done;
        std::function<void()> step = [&] {
            if (++posted == chain) {
                done.set_value();
                return;
            }
            q->post(step);
        };
        q->sync([&] {
            if (descriptor) {
                q->whenReadable(fd, [&] {
                    std::uint64_t v;
                    [[maybe_unused]] ssize_t n = read(fd, &v, sizeof v);
                    if (postedWhenDue < 0) postedWhenDue = posted.load();
                });
                const std::uint64_t one = 1;
                [[maybe_unused]] ssize_t n = write(fd, &one, sizeof one);
            } else {
                q->after(0.0, [&] { postedWhenDue = posted.load(); });
            }
            q->post(step);
        });
        if (auto* v = dynamic_cast<VirtualQueue*>(q.get())) v->runUntilIdle();
        done.get_future().wait();
        q->sync([] {});
        q.reset();
        close(fd);
        QVERIFY2(postedWhenDue >= 0 && postedWhenDue < chain / 2,
                 qPrintable(QString::number(postedWhenDue.load())));
    }
};

VIREKO_TEST(WorkQueueTest)
#include "WorkQueueTest.moc"
