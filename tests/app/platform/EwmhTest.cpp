// EWMH against a real window manager: the active window, its process, activation and a window that went.
#include "app/platform/Ewmh.h"
#include "app/platform/X11Activation.h"
#include "app/platform/XcbConnection.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/XvfbServer.h"

#include <QtTest>
#include <memory>

using namespace vireko;

class EwmhTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::XvfbServer> server_;
    std::unique_ptr<XcbConnection> connection_;

    // A top-level window of another client (the fixture), with its process id set.
    xcb_window_t window(uint32_t pid)
    {
        xcb_connection_t* c = server_->connection();
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, server_->root(), 10, 10, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t pidAtom = connection_->atom("_NET_WM_PID");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, pidAtom, XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_map_window(c, w);
        server_->sync();
        // The window manager takes it on in its own time.
        Ewmh ewmh(*connection_);
        const auto managed = [&] {
            const auto list = ewmh.cardinals(connection_->root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW);
            return std::find(list.begin(), list.end(), w) != list.end();
        };
        if (!QTest::qWaitFor(managed, 5000)) qWarning("window %u not managed", w);
        return w;
    }

private Q_SLOTS:
    void initTestCase()
    {
        server_ = std::make_unique<test::XvfbServer>(test::XvfbServer::Options{{800, 600}, true, false});
        VIREKO_REQUIRE_X(*server_);
        connection_ = XcbConnection::open(server_->display());
        QVERIFY(connection_);
    }
    void cleanupTestCase()
    {
        connection_.reset();
        server_.reset();
    }

    void activateAndReturn()
    {
        Ewmh ewmh(*connection_);
        const xcb_window_t first = window(4242);
        const xcb_window_t second = window(4343);
        QCOMPARE(ewmh.windowPid(first), std::optional<quint32>(4242));
        // The window manager focuses a new window in its own time, so the active window can still
        // turn to the second one after both are listed. Settle on it first: requests are handled in
        // order, so nothing older can change the active window after that.
        ewmh.activate(second);
        QTRY_COMPARE(ewmh.activeWindow(), std::optional<xcb_window_t>(second));
        ewmh.activate(first);
        QTRY_COMPARE(ewmh.activeWindow(), std::optional<xcb_window_t>(first));
        ewmh.activate(second);
        QTRY_COMPARE(ewmh.activeWindow(), std::optional<xcb_window_t>(second));

        // Handing the focus back goes to the remembered window while it exists.
        X11Activation activation(connection_.get());
        QCOMPARE(activation.frontmost(), std::optional<AppActivation::Window>(second));
        activation.returnTo(first);
        QTRY_COMPARE(ewmh.activeWindow(), std::optional<xcb_window_t>(first));

        xcb_destroy_window(server_->connection(), second);
        server_->sync();
        QVERIFY(ewmh.exists(first));
        QVERIFY(!ewmh.exists(second));
        activation.returnTo(second);
        connection_->sync();
        QCOMPARE(ewmh.activeWindow(), std::optional<xcb_window_t>(first));
    }

    void noWindowManager()
    {
        test::XvfbServer bare;
        VIREKO_REQUIRE_X(bare);
        auto c = XcbConnection::open(bare.display());
        QVERIFY(c);
        Ewmh ewmh(*c);
        QCOMPARE(ewmh.activeWindow(), std::nullopt);
        QCOMPARE(ewmh.windowPid(c->root()), std::nullopt);
        QCOMPARE(X11Activation(c.get()).frontmost(), std::nullopt);
    }
};

VIREKO_TEST(EwmhTest)
#include "EwmhTest.moc"
