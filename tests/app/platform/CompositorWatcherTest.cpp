// The compositor followed while we run: a compositor that goes away and one that arrives later are each
// reported once, from the selection owner's XFixes events, and a watcher without X reports a compositor.
#include "app/platform/CompositorWatcher.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/XvfbServer.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace vireko;

class CompositorWatcherTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void followsTheCompositorBothWays()
    {
        test::XvfbServer server({.size = {640, 480}, .windowManager = false, .compositor = true});
        VIREKO_REQUIRE_X(server);
        const std::unique_ptr<XcbConnection> x = XcbConnection::open(server.display());
        QVERIFY(x);
        CompositorWatcher watcher(x.get());
        QVERIFY(watcher.running());
        QSignalSpy changes(&watcher, &CompositorWatcher::runningChanged);

        QVERIFY(server.stopCompositor());
        QTRY_VERIFY_WITH_TIMEOUT(!watcher.running(), 30000);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.at(0).at(0).toBool(), false);

        QVERIFY(server.startCompositor());
        QTRY_VERIFY_WITH_TIMEOUT(watcher.running(), 30000);
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes.at(1).at(0).toBool(), true);
    }

    void withoutXThereIsACompositor()
    {
        CompositorWatcher watcher(nullptr);
        QVERIFY(watcher.running());
    }
};

VIREKO_TEST(CompositorWatcherTest)
#include "CompositorWatcherTest.moc"
