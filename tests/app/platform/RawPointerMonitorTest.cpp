// The raw pointer monitor on a real X server: XTest movement arrives as steps, a flood is coalesced to one
// step per 8 ms, presses are reported at once with their button, and nothing is pending at rest.
#include "app/platform/RawPointerMonitor.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/XvfbServer.h"

#include <QElapsedTimer>
#include <QtTest>
#include <memory>
#include <thread>

using namespace vireko;

class RawPointerMonitorTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::XvfbServer> server_;
    std::unique_ptr<XcbConnection> x_;

private Q_SLOTS:
    void initTestCase() { server_ = std::make_unique<test::XvfbServer>(); }
    void cleanupTestCase()
    {
        x_.reset();
        server_.reset();
    }
    void init()
    {
        VIREKO_REQUIRE_X(*server_);
        if (!x_) x_ = XcbConnection::open(server_->display());
        QVERIFY(x_);
    }

    void movementBecomesSteps()
    {
        RawPointerMonitor monitor(*x_);
        QVERIFY(monitor.active());
        int steps = 0;
        monitor.onStep = [&] { ++steps; };
        server_->movePointer(300, 5);
        server_->sync();
        QTRY_VERIFY(steps >= 1);
        QCOMPARE(monitor.position().root, QPoint(300, 5));
        QVERIFY(!monitor.position().buttonDown);
    }

    void floodIsCoalescedAndRestIsQuiet()
    {
        RawPointerMonitor monitor(*x_);
        QElapsedTimer clock;
        clock.start();
        // 1,000 movements spread over about a second, the event loop running between them.
        for (int i = 0; i < 1000; ++i) {
            server_->movePointer(100 + i % 500, 100 + i % 7);
            if (i % 10 == 9) {
                server_->sync();
                QCoreApplication::processEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(9));
            }
        }
        server_->sync();
        QTRY_VERIFY(monitor.rawEvents() >= 1000);
        QTRY_VERIFY(!monitor.stepPending());
        const qint64 elapsed = clock.elapsed();
        QVERIFY2(monitor.steps() <= elapsed / RawPointerMonitor::stepMs + 2,
                 qPrintable(QStringLiteral("%1 steps in %2 ms").arg(monitor.steps()).arg(elapsed)));
        QVERIFY(monitor.steps() >= 2);

        // At rest: no step, no timer.
        const int steps = monitor.steps();
        QTest::qWait(100);
        QCOMPARE(monitor.steps(), steps);
        QVERIFY(!monitor.stepPending());
    }

    void pressesReportTheirButton()
    {
        RawPointerMonitor monitor(*x_);
        std::vector<int> pressed;
        monitor.onPress = [&](int button) { pressed.push_back(button); };
        server_->button(1, true);
        server_->sync();
        QTRY_COMPARE(pressed, std::vector<int>{1});
        QVERIFY(monitor.position().buttonDown);
        server_->button(1, false);
        server_->button(3, true);
        server_->button(3, false);
        server_->sync();
        QTRY_COMPARE(pressed, (std::vector<int>{1, 3}));
    }
};

VIREKO_TEST(RawPointerMonitorTest)
#include "RawPointerMonitorTest.moc"
