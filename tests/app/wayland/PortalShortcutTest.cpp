// The hot key through the global-shortcuts portal, against a portal of our own on a private bus: the
// session and bind it asks for, activation of its own shortcut only, the trigger the desktop reports (and
// changes), the session closed when the shortcut is replaced, and what the settings say when no portal
// binds it.
#include "app/platform/PortalShortcut.h"
#include "app/shell/HotKeyRegistration.h"
#include "core/model/KeyTable.h"
#include "core/settings/AppSettings.h"
#include "tests/app/wayland/FakeShortcutPortal.h"
#include "tests/support/TestRegistry.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

constexpr int waitMs = 30000;
constexpr qint64 controlOption = KeyTable::carbonControl | KeyTable::carbonOption;

}  // namespace

class PortalShortcutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bindsAndRunsItsOwnShortcut()
    {
        test::PrivateBus bus;
        if (bus.address().isEmpty()) QSKIP("dbus-daemon is not installed");
        test::FakeShortcutPortal portal(bus.connect(u"portal side"_s), test::FakeShortcutPortal::Mode::binds);
        QVERIFY(portal.registered());
        int presses = 0;
        int changes = 0;
        {
            PortalShortcut shortcut(bus.connect(u"our side"_s), u"Open and close the shelf"_s,
                                    u"CTRL+ALT+space"_s, [&] { ++presses; });
            shortcut.onChanged = [&] { ++changes; };
            QTRY_COMPARE_WITH_TIMEOUT(shortcut.state(), PortalShortcut::State::bound, waitMs);
            QCOMPARE(shortcut.trigger(), std::optional<QString>(u"Ctrl+Alt+Space"_s));
            QCOMPARE(shortcut.sessionHandle(), portal.session);
            QCOMPARE(portal.bound.size(), 1);
            QCOMPARE(portal.bound.at(0).id, QString::fromLatin1(PortalShortcut::shortcutId));
            QCOMPARE(portal.bound.at(0).properties.value(u"preferred_trigger"_s).toString(), u"CTRL+ALT+space"_s);
            QCOMPARE(portal.bound.at(0).properties.value(u"description"_s).toString(), u"Open and close the shelf"_s);

            // Another shortcut of the session does nothing; ours runs the action once per activation.
            portal.activate(u"something-else"_s);
            portal.activate();
            QTRY_COMPARE_WITH_TIMEOUT(presses, 1, waitMs);
            portal.activate();
            QTRY_COMPARE_WITH_TIMEOUT(presses, 2, waitMs);

            // The user picks another trigger in the desktop's settings.
            const int before = changes;
            portal.changeTrigger(u"Super+S"_s);
            QTRY_COMPARE_WITH_TIMEOUT(shortcut.trigger(), std::optional<QString>(u"Super+S"_s), waitMs);
            QCOMPARE(changes, before + 1);
        }
        // Released: the session is closed, so the desktop unbinds it.
        QTRY_COMPARE_WITH_TIMEOUT(portal.closed, 1, waitMs);
        QCOMPARE(presses, 2);
    }

    void withoutABind_data()
    {
        QTest::addColumn<int>("mode");  // -1: no portal on the bus at all
        QTest::addColumn<int>("state");
        QTest::newRow("no portal") << -1 << int(PortalShortcut::State::unavailable);
        QTest::newRow("portal without the interface")
            << int(test::FakeShortcutPortal::Mode::noInterface) << int(PortalShortcut::State::unavailable);
        QTest::newRow("bind declined")
            << int(test::FakeShortcutPortal::Mode::declines) << int(PortalShortcut::State::refused);
    }
    void withoutABind()
    {
        QFETCH(int, mode);
        QFETCH(int, state);
        test::PrivateBus bus;
        if (bus.address().isEmpty()) QSKIP("dbus-daemon is not installed");
        std::unique_ptr<test::FakeShortcutPortal> portal;
        if (mode >= 0) {
            portal = std::make_unique<test::FakeShortcutPortal>(bus.connect(u"portal side"_s),
                                                                test::FakeShortcutPortal::Mode(mode));
            QVERIFY(portal->registered());
        }
        PortalShortcut shortcut(bus.connect(u"our side"_s), u"Open and close the shelf"_s, std::nullopt, {});
        QTRY_COMPARE_WITH_TIMEOUT(int(shortcut.state()), state, waitMs);
        QCOMPARE(shortcut.trigger(), std::nullopt);
    }

    // The settings' hot-key row: the desktop's trigger when bound, the way out when not.
    void settingsShowWhatTheDesktopDid()
    {
        test::PrivateBus bus;
        if (bus.address().isEmpty()) QSKIP("dbus-daemon is not installed");
        QTemporaryDir dir;
        UserDefaults defaults(dir.filePath(u"defaults.json"_s));
        AppSettings settings(defaults, {});
        int presses = 0;
        {
            test::FakeShortcutPortal portal(bus.connect(u"portal side"_s), test::FakeShortcutPortal::Mode::binds,
                                            u"Ctrl+Alt+Space"_s);
            HotKeyRegistration registration(settings, [&] { ++presses; }, nullptr, bus.connect(u"our side"_s));
            registration.registerHotKey(49, controlOption);
            QTRY_COMPARE_WITH_TIMEOUT(settings.hotkeyTrigger(), std::optional<QString>(u"Ctrl+Alt+Space"_s),
                                      waitMs);
            QCOMPARE(settings.hotkeyError(), std::nullopt);
            portal.activate();
            QTRY_COMPARE_WITH_TIMEOUT(presses, 1, waitMs);

            // A new combination: the old session goes, a new one binds Ctrl+Alt+B.
            registration.registerHotKey(11, controlOption);
            QTRY_COMPARE_WITH_TIMEOUT(portal.closed, 1, waitMs);
            QTRY_COMPARE_WITH_TIMEOUT(settings.hotkeyTrigger().has_value(), true, waitMs);
            QCOMPARE(portal.bound.at(0).properties.value(u"preferred_trigger"_s).toString(), u"CTRL+ALT+b"_s);
        }
        // No portal any more: the row tells how to bind the shelf instead.
        HotKeyRegistration registration(settings, {}, nullptr, bus.connect(u"our side again"_s));
        registration.registerHotKey(49, controlOption);
        QTRY_COMPARE_WITH_TIMEOUT(settings.hotkeyError(), std::optional(HotKeyRegistration::portalMissing), waitMs);
        QCOMPARE(settings.hotkeyTrigger(), std::nullopt);
        QVERIFY(HotKeyRegistration::portalMissing.contains(u"vireko --toggle"_s));
    }
};

VIREKO_TEST(PortalShortcutTest)
#include "PortalShortcutTest.moc"
