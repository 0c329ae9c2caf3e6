// The desktop watcher on a real X server: a change of _NET_CURRENT_DESKTOP is reported, the same desktop
// written again and other root properties are not, and the root's event mask other modules asked for is kept.
#include "app/platform/DesktopWatcher.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/XvfbServer.h"

#include <QtTest>
#include <memory>

using namespace vireko;

class DesktopWatcherTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::XvfbServer> server_;

    void setCardinal(xcb_connection_t* c, const char* name, uint32_t value)
    {
        auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, server_->root(), reply->atom, XCB_ATOM_CARDINAL, 32, 1, &value);
        std::free(reply);
        xcb_flush(c);
    }

private Q_SLOTS:
    void initTestCase() { server_ = std::make_unique<test::XvfbServer>(); }
    void cleanupTestCase() { server_.reset(); }

    void reportsDesktopChangesOnly()
    {
        VIREKO_REQUIRE_X(*server_);
        auto x = XcbConnection::open(server_->display());
        QVERIFY(x);
        const uint32_t keys = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(x->raw(), x->root(), XCB_CW_EVENT_MASK, &keys);
        DesktopWatcher watcher(x.get());
        int changes = 0;
        watcher.start([&] { ++changes; });
        setCardinal(server_->connection(), "_NET_CURRENT_DESKTOP", 1);
        setCardinal(server_->connection(), "_NET_NUMBER_OF_DESKTOPS", 4);
        server_->sync();
        x->sync();
        QTRY_COMPARE(changes, 1);
        setCardinal(server_->connection(), "_NET_CURRENT_DESKTOP", 2);
        QTRY_COMPARE(changes, 2);
        // The same desktop written again is no change; the next real one is the only report.
        setCardinal(server_->connection(), "_NET_CURRENT_DESKTOP", 2);
        setCardinal(server_->connection(), "_NET_CURRENT_DESKTOP", 3);
        QTRY_VERIFY(changes >= 3);
        server_->sync();
        x->sync();
        QCoreApplication::processEvents();
        QCOMPARE(changes, 3);
        auto attributes = x->reply(xcb_get_window_attributes_reply, xcb_get_window_attributes(x->raw(), x->root()));
        QVERIFY(attributes->your_event_mask & XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    }
};

VIREKO_TEST(DesktopWatcherTest)
#include "DesktopWatcherTest.moc"
