// The global hot key against a real X server: grabs, one action per press, lock keys, a combination
// another client holds, and the change to another combination.
#include "app/platform/GlobalHotKey.h"
#include "app/platform/KeyGrab.h"
#include "app/platform/KeyboardMap.h"
#include "app/platform/XcbConnection.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/XvfbServer.h"

#include <QtTest>
#include <memory>

using namespace vireko;

namespace {

// X key codes the fixture presses.
constexpr xcb_keycode_t controlL = 37;
constexpr xcb_keycode_t altL = 64;
constexpr xcb_keycode_t shiftL = 50;
constexpr xcb_keycode_t space = 65;
constexpr xcb_keycode_t numLock = 77;
constexpr xcb_keycode_t keyV = 55;
// Stored forms.
constexpr quint32 macSpace = 49;
constexpr quint32 macV = 9;
constexpr quint32 controlOption = KeyTable::carbonControl | KeyTable::carbonOption;

}  // namespace

class GlobalHotKeyTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::XvfbServer> server_;
    std::unique_ptr<XcbConnection> connection_;
    int fired_ = 0;

    std::unique_ptr<GlobalHotKey> hotKey(quint32 key, quint32 modifiers)
    {
        return std::make_unique<GlobalHotKey>(connection_.get(), key, modifiers, [this] { ++fired_; });
    }
    // Everything the fixture sent has reached the server, and what it sent us has been dispatched.
    void settle()
    {
        server_->sync();
        connection_->sync();
    }

private Q_SLOTS:
    void initTestCase()
    {
        server_ = std::make_unique<test::XvfbServer>();
        VIREKO_REQUIRE_X(*server_);
        connection_ = XcbConnection::open(server_->display());
        QVERIFY(connection_);
    }
    void init() { fired_ = 0; }
    void cleanupTestCase()
    {
        connection_.reset();
        server_.reset();
    }

    void onePressOneAction()
    {
        auto key = hotKey(macSpace, controlOption);
        QCOMPARE(key->status(), GlobalHotKey::Status::ok);
        QCOMPARE(GlobalHotKey::message(key->status()), std::nullopt);
        server_->tap({controlL, altL, space});
        QTRY_COMPARE(fired_, 1);
        settle();
        QCOMPARE(fired_, 1);
        server_->tap({controlL, altL, space});
        QTRY_COMPARE(fired_, 2);
    }

    void otherCombinationsDoNothing()
    {
        auto key = hotKey(macSpace, controlOption);
        server_->tap({space});
        server_->tap({controlL, space});
        server_->tap({controlL, altL, shiftL, space});
        settle();
        QCOMPARE(fired_, 0);
    }

    // The same key grabbed on the same connection with other modifiers (the open shelf grabs plain Space for
    // its own use): such a press reaches the hot key's handler, and only its modifiers tell it apart.
    void sameKeyGrabbedWithOtherModifiers_data()
    {
        QTest::addColumn<quint16>("modifiers");
        QTest::addColumn<QList<int>>("keys");
        QTest::newRow("plain") << quint16(0) << QList<int>{space};
        QTest::newRow("control") << quint16(XCB_MOD_MASK_CONTROL) << QList<int>{controlL, space};
        QTest::newRow("control shift alt")
            << quint16(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_1)
            << QList<int>{controlL, shiftL, altL, space};
    }
    void sameKeyGrabbedWithOtherModifiers()
    {
        QFETCH(quint16, modifiers);
        QFETCH(QList<int>, keys);
        auto key = hotKey(macSpace, controlOption);
        QCOMPARE(key->status(), GlobalHotKey::Status::ok);
        int seen = 0;
        const auto counter = connection_->subscribe(XCB_KEY_PRESS, [&](const xcb_generic_event_t& e) {
            if (reinterpret_cast<const xcb_key_press_event_t&>(e).detail == space) ++seen;
        });
        KeyGrab other(*connection_, space, modifiers, KeyboardMap::of(*connection_).lockVariants());
        QCOMPARE(other.result(), KeyGrab::Result::grabbed);
        for (int k : keys)
            server_->press(xcb_keycode_t(k));
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            server_->release(xcb_keycode_t(*it));
        server_->sync();
        QTRY_COMPARE(seen, 1);
        settle();
        QCOMPARE(fired_, 0);
        server_->tap({controlL, altL, space});
        QTRY_COMPARE(fired_, 1);
    }

    void heldKeyActsOnce()
    {
        auto key = hotKey(macSpace, controlOption);
        int presses = 0;
        const auto counter = connection_->subscribe(XCB_KEY_PRESS, [&](const xcb_generic_event_t& e) {
            if (reinterpret_cast<const xcb_key_press_event_t&>(e).detail == space) ++presses;
        });
        server_->press(controlL);
        server_->press(altL);
        server_->press(space);
        settle();
        // The server's own auto-repeat of the held key (its delay is 660 ms).
        QTRY_VERIFY_WITH_TIMEOUT(presses >= 3, 5000);
        server_->release(space);
        server_->release(altL);
        server_->release(controlL);
        settle();
        QCOMPARE(fired_, 1);
        server_->tap({controlL, altL, space});
        QTRY_COMPARE(fired_, 2);
    }

    void firesWithNumLockOn()
    {
        auto key = hotKey(macSpace, controlOption);
        server_->tap({numLock});
        server_->tap({controlL, altL, space});
        QTRY_COMPARE(fired_, 1);
        server_->tap({numLock});
        server_->tap({controlL, altL, space});
        QTRY_COMPARE(fired_, 2);
    }

    void takenByAnotherClient()
    {
        // Another program holds Ctrl+Alt+Space (without lock modifiers) first.
        xcb_connection_t* other = xcb_connect(server_->display().constData(), nullptr);
        QVERIFY(!xcb_connection_has_error(other));
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
        std::free(
            xcb_request_check(other, xcb_grab_key_checked(other, 1, root, KeyTable::xControl | 0x8, space,
                                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
        {
            auto key = hotKey(macSpace, controlOption);
            QCOMPARE(key->status(), GlobalHotKey::Status::taken);
            QCOMPARE(GlobalHotKey::message(key->status()),
                     std::optional<QString>(
                         QStringLiteral("Another app already uses this shortcut. Choose a different one.")));
            // The variants it did get were given back: the other client can take Caps Lock's variant too.
            connection_->sync();
            auto* error = xcb_request_check(
                other, xcb_grab_key_checked(other, 1, root, KeyTable::xControl | 0x8 | 0x2, space,
                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            QVERIFY2(!error, "a variant of the refused combination was kept");
            std::free(error);
        }
        xcb_disconnect(other);
        // Once the other client is gone the combination is free again.
        connection_->sync();
        auto key = hotKey(macSpace, controlOption);
        QCOMPARE(key->status(), GlobalHotKey::Status::ok);
    }

    void changingTheCombination()
    {
        auto key = hotKey(macSpace, controlOption);
        QCOMPARE(key->status(), GlobalHotKey::Status::ok);
        // Released before the new one is made, as the settings change does.
        key.reset();
        key = hotKey(macV, controlOption);
        QCOMPARE(key->status(), GlobalHotKey::Status::ok);
        server_->tap({controlL, altL, space});
        server_->tap({controlL, altL, keyV});
        // Events arrive in order: had the old combination fired, the count would be 2 here.
        QTRY_COMPARE(fired_, 1);
        settle();
        QCOMPARE(fired_, 1);
    }

    void sameCombinationAgain()
    {
        auto key = hotKey(macSpace, controlOption);
        key.reset();
        key = hotKey(macSpace, controlOption);
        QCOMPARE(key->status(), GlobalHotKey::Status::ok);
    }

    void survivesMappingChange()
    {
        auto key = hotKey(macSpace, controlOption);
        // Rewrite the symbols of an unused key (F20): every client hears of a keyboard mapping change.
        xcb_keysym_t sym = 0xffd1;  // F20
        std::free(xcb_request_check(server_->connection(), xcb_change_keyboard_mapping_checked(
                                                               server_->connection(), 1, 198, 1, &sym)));
        settle();
        QCOMPARE(key->status(), GlobalHotKey::Status::ok);
        server_->tap({controlL, altL, space});
        QTRY_COMPARE(fired_, 1);
    }

    void unknownKeyCode()
    {
        auto key = hotKey(200, controlOption);
        QCOMPARE(key->status(), GlobalHotKey::Status::failed);
        QVERIFY(GlobalHotKey::message(key->status()).has_value());
    }

    void noXServer()
    {
        GlobalHotKey key(nullptr, macSpace, controlOption, [this] { ++fired_; });
        QCOMPARE(key.status(), GlobalHotKey::Status::unavailable);
        QVERIFY(GlobalHotKey::message(key.status()).has_value());
        QCOMPARE(XcbConnection::open(":98765"), nullptr);
    }

    void clamping_data()
    {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<quint32>("used");
        QTest::newRow("negative") << qint64(-5) << 0u;
        QTest::newRow("in range") << qint64(49) << 49u;
        QTest::newRow("largest") << qint64(4294967295LL) << 4294967295u;
        QTest::newRow("above") << qint64(1) + 4294967295LL << 4294967295u;
    }
    void clamping()
    {
        QFETCH(qint64, stored);
        QFETCH(quint32, used);
        QCOMPARE(GlobalHotKey::clamp(stored), used);
    }
};

VIREKO_TEST(GlobalHotKeyTest)
#include "GlobalHotKeyTest.moc"
