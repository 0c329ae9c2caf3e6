// Our X connection's dispatcher against a real server: events by type and window, events that came in while
// a reply was awaited, subscriptions ended while dispatching, and a server that goes away.
#include "app/platform/XcbConnection.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/XvfbServer.h"

#include <QSignalSpy>
#include <QtTest>
#include <cstring>

using namespace vireko;

// Plays two X clients against each other: connection_ is the one under test and owns the windows,
// while touch() changes their properties through the server helper's own connection. The resulting
// PropertyNotify events reach the subscribers when connection_ syncs, waits for a reply, or is
// read by the event loop, and the tests cover each of these ways. The server and connection_ are
// shared by the tests, except for the one that ends its server.
class XcbConnectionTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::XvfbServer> server_;
    std::unique_ptr<XcbConnection> connection_;

    xcb_window_t window()
    {
        const xcb_window_t w = xcb_generate_id(connection_->raw());
        // The server sends PropertyNotify to clients that selected it on the window; without this
        // mask no handler would run.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_->raw(), XCB_COPY_FROM_PARENT, w, connection_->root(), 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        // Requests on two connections have no common order, so the window must exist before the
        // other client names it in touch().
        connection_->sync();
        return w;
    }
    // Another client changes a property of the window.
    void touch(xcb_window_t w, const char* value)
    {
        xcb_change_property(server_->connection(), XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME,
                            XCB_ATOM_STRING, 8, uint32_t(std::strlen(value)), value);
        // Once the server has handled the change, the event is on its way to connection_ ahead of
        // the reply to any later request.
        server_->sync();
    }

private Q_SLOTS:
    void initTestCase()
    {
        server_ = std::make_unique<test::XvfbServer>();
        VIREKO_REQUIRE_X(*server_);
        connection_ = XcbConnection::open(server_->display());
        QVERIFY(connection_);
    }
    void cleanupTestCase()
    {
        connection_.reset();
        server_.reset();
    }

    void byTypeAndWindow()
    {
        const xcb_window_t a = window();
        const xcb_window_t b = window();
        QList<xcb_window_t> onA, any;
        auto subA = connection_->subscribe(
            XCB_PROPERTY_NOTIFY, [&](const xcb_generic_event_t& e) { onA << XcbConnection::eventWindow(e); },
            a);
        auto subAny = connection_->subscribe(
            XCB_PROPERTY_NOTIFY, [&](const xcb_generic_event_t& e) { any << XcbConnection::eventWindow(e); });
        touch(a, "one");
        touch(b, "two");
        connection_->sync();
        QCOMPARE(onA, QList<xcb_window_t>{a});
        QCOMPARE(any, (QList<xcb_window_t>{a, b}));
        // Dropping the handle ends the subscription: the third change reaches the unfiltered
        // handler, which then has 3, while onA stays at 1.
        subA.reset();
        touch(a, "three");
        connection_->sync();
        QCOMPARE(onA.size(), 1);
        QCOMPARE(any.size(), 3);
    }

    void eventsQueuedDuringAReplyAreDispatched()
    {
        const xcb_window_t w = window();
        int seen = 0;
        auto sub = connection_->subscribe(
            XCB_PROPERTY_NOTIFY, [&](const xcb_generic_event_t&) { ++seen; }, w);
        touch(w, "queued");
        // No event loop runs: the event reaches xcb's queue while the reply is read, and is dispatched then.
        const auto r = connection_->reply(xcb_get_input_focus_reply, xcb_get_input_focus(connection_->raw()));
        QVERIFY(r);
        QCOMPARE(seen, 1);
    }

    void notifierDeliversWithoutARequest()
    {
        const xcb_window_t w = window();
        int seen = 0;
        auto sub = connection_->subscribe(
            XCB_PROPERTY_NOTIFY, [&](const xcb_generic_event_t&) { ++seen; }, w);
        touch(w, "later");
        // The wait runs the event loop, and connection_ sends nothing here, so the event has to be
        // noticed on the socket.
        QTRY_COMPARE(seen, 1);
    }

    void endedWhileDispatching()
    {
        const xcb_window_t w = window();
        int first = 0, second = 0;
        // Declared before a, whose handler captures it by reference and which is subscribed first.
        XcbConnection::Subscription b;
        auto a = connection_->subscribe(
            XCB_PROPERTY_NOTIFY,
            [&](const xcb_generic_event_t&) {
                ++first;
                b.reset();  // its owner went away in the middle of an event
            },
            w);
        b = connection_->subscribe(
            XCB_PROPERTY_NOTIFY, [&](const xcb_generic_event_t&) { ++second; }, w);
        touch(w, "x");
        connection_->sync();
        QCOMPARE(first, 1);
        // The event was already being handed out when b ended, and still must not reach it.
        QCOMPARE(second, 0);
    }

    void handlerThatWaitsForAReply()
    {
        // A handler that itself waits for a reply: events that arrive meanwhile wait their turn.
        const xcb_window_t w = window();
        QStringList order;
        auto sub = connection_->subscribe(
            XCB_PROPERTY_NOTIFY,
            [&](const xcb_generic_event_t& e) {
                const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(e);
                order << QString::number(p.time != 0);
                // Once only: the second event runs this same handler and would otherwise cause a
                // third.
                if (order.size() == 1) {
                    touch(w, "second");
                    connection_->sync();
                    order << QStringLiteral("after reply");
                }
            },
            w);
        touch(w, "first");
        connection_->sync();
        // Delivered from inside the nested sync(), the second event would give 1, 1, after reply.
        QCOMPARE(order, (QStringList{"1", "after reply", "1"}));
    }

    void atomsAreCached()
    {
        const xcb_atom_t a = connection_->atom("_VIREKO_TEST");
        QVERIFY(a != XCB_ATOM_NONE);
        QCOMPARE(connection_->atom("_VIREKO_TEST"), a);
    }

    void serverGoesAway()
    {
        // A server of its own, since ending the shared one would break the other tests.
        auto server = std::make_unique<test::XvfbServer>();
        VIREKO_REQUIRE_X(*server);
        auto connection = XcbConnection::open(server->display());
        QVERIFY(connection);
        // Set up before the server ends, so the signal cannot be missed.
        QSignalSpy lost(connection.get(), &XcbConnection::lost);
        server.reset();
        QTRY_COMPARE(lost.count(), 1);
        QVERIFY(connection->hasError());
    }
};

VIREKO_TEST(XcbConnectionTest)
#include "XcbConnectionTest.moc"
