// The active display watcher on a real X server with a window manager, the root split into two displays:
// the front application's window decides, a left press on a display's bare desktop pins the shelf there,
// and a press on an ordinary window drops the pin again.
#include "app/panel/ActiveDisplayWatcher.h"
#include "tests/support/ForeignWindow.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/XvfbServer.h"

#include <unistd.h>
#include <QtTest>
#include <memory>

using namespace vireko;

class ActiveDisplayWatcherTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::XvfbServer> server_;
    std::unique_ptr<XcbConnection> x_;

    // Left and right halves of the 1280 × 800 root.
    static ActiveDisplay::Displays halves()
    {
        return {{1, Rect(0, 0, 640, 800)}, {2, Rect(640, 0, 640, 800)}};
    }
    void click(int x, int y)
    {
        server_->movePointer(x, y);
        server_->button(1, true);
        server_->button(1, false);
        server_->sync();
    }

private Q_SLOTS:
    void initTestCase()
    {
        server_ = std::make_unique<test::XvfbServer>(test::XvfbServer::Options{.windowManager = true});
        VIREKO_REQUIRE_X(*server_);
        x_ = XcbConnection::open(server_->display());
        QVERIFY(x_);
    }
    void cleanupTestCase()
    {
        x_.reset();
        server_.reset();
    }

    void desktopPressPinsAndWindowPressReleases()
    {
        test::ForeignWindow window(server_->connection(), server_->root(), QRect(60, 120, 400, 300),
                                   quint32(::getpid()) + 7);
        QVERIFY(window.activate());
        ActiveDisplayWatcher watcher(x_.get(), &halves);
        std::vector<std::optional<std::uint32_t>> reports;
        watcher.onChange = [&](std::optional<std::uint32_t> d) { reports.push_back(d); };
        watcher.start(true);
        QVERIFY(watcher.watching());
        QTRY_COMPARE(watcher.active(), std::optional<std::uint32_t>(1));

        // The bare desktop of the right half.
        click(1000, 600);
        QTRY_COMPARE(watcher.active(), std::optional<std::uint32_t>(2));
        // The front application's window, on the left half.
        click(200, 300);
        QTRY_COMPARE(watcher.active(), std::optional<std::uint32_t>(1));
        QCOMPARE(reports, (std::vector<std::optional<std::uint32_t>>{1, 2, 1}));
    }

    void stopsWatchingWithOneDisplayOrWhenOff()
    {
        ActiveDisplayWatcher single(x_.get(), [] {
            return ActiveDisplay::Displays{{1, Rect(0, 0, 1280, 800)}};
        });
        single.start(true);
        QVERIFY(!single.watching());
        ActiveDisplayWatcher two(x_.get(), &halves);
        two.start(true);
        QVERIFY(two.watching());
        two.start(false);
        QVERIFY(!two.watching());
    }
};

VIREKO_TEST(ActiveDisplayWatcherTest)
#include "ActiveDisplayWatcherTest.moc"
