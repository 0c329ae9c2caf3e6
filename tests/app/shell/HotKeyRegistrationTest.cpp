// The delegate's hot key against a real X server: the settings show why a combination cannot be had, a
// change to a free one clears that, and the old combination stops working.
#include "app/platform/XcbConnection.h"
#include "app/shell/HotKeyRegistration.h"
#include "core/settings/AppSettings.h"
#include "core/model/KeyTable.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/XvfbServer.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;

namespace {
constexpr xcb_keycode_t controlL = 37;
constexpr xcb_keycode_t altL = 64;
constexpr xcb_keycode_t space = 65;
constexpr xcb_keycode_t keyB = 56;
constexpr qint64 controlOption = KeyTable::carbonControl | KeyTable::carbonOption;
const QString taken = QStringLiteral("Another app already uses this shortcut. Choose a different one.");
}  // namespace

class HotKeyRegistrationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void takenThenChanged()
    {
        test::XvfbServer server;
        VIREKO_REQUIRE_X(server);
        auto connection = XcbConnection::open(server.display());
        QVERIFY(connection);
        QTemporaryDir dir;
        UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
        AppSettings settings(defaults, {});
        int pressed = 0;
        HotKeyRegistration registration(
            settings, [&] { ++pressed; }, connection.get());

        // The default combination, Ctrl+Alt+Space, is held by another program first.
        xcb_connection_t* other = xcb_connect(server.display().constData(), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
        std::free(xcb_request_check(other, xcb_grab_key_checked(other, 1, root, 0x4 | 0x8, space,
                                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
        registration.registerHotKey(settings.prefs().hotkeyKeyCode, settings.prefs().hotkeyModifiers);
        QCOMPARE(settings.hotkeyError(), std::optional<QString>(taken));

        // A free combination: Ctrl+Alt+B.
        registration.registerHotKey(11, controlOption);
        QCOMPARE(settings.hotkeyError(), std::nullopt);
        xcb_disconnect(other);
        server.tap({controlL, altL, space});
        server.tap({controlL, altL, keyB});
        QTRY_COMPARE(pressed, 1);

        // Back to Space once it is free: the message stays away and B no longer works.
        registration.registerHotKey(49, controlOption);
        QCOMPARE(settings.hotkeyError(), std::nullopt);
        server.tap({controlL, altL, keyB});
        server.tap({controlL, altL, space});
        QTRY_COMPARE(pressed, 2);
        server.sync();
        connection->sync();
        QCOMPARE(pressed, 2);
    }

    void noXServer()
    {
        QTemporaryDir dir;
        UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
        AppSettings settings(defaults, {});
        HotKeyRegistration registration(settings, {}, nullptr);
        registration.registerHotKey(49, controlOption);
        QVERIFY(settings.hotkeyError().has_value());
        QVERIFY(settings.hotkeyError() != std::optional<QString>(taken));
    }
};

VIREKO_TEST(HotKeyRegistrationTest)
#include "HotKeyRegistrationTest.moc"
