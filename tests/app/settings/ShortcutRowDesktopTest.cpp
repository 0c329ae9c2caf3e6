// The hot-key row where the desktop binds the shortcut: the trigger it reports, and its errors before that.
#include "app/settings/GeneralPane.h"
#include "app/shell/HotKeyRegistration.h"
#include "tests/app/settings/SettingsFixture.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

class ShortcutRowDesktopTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsWhatTheDesktopBound()
    {
        test::SettingsFixture f(u"desktop"_s);
        GeneralPane pane(f.adapter);
        SettingRow* row = pane.row(u"Keyboard shortcut"_s);
        f.settings.setHotkeyTrigger(u"Super+S"_s);
        QCOMPARE(row->detail(), u"The desktop opens the shelf with Super+S."_s);
        // Without a portal the way out is shown, and it wins over any trigger.
        f.settings.setHotkeyError(HotKeyRegistration::portalMissing);
        QCOMPARE(row->detail(), HotKeyRegistration::portalMissing);
        f.settings.setHotkeyError(std::nullopt);
        f.settings.setHotkeyTrigger(std::nullopt);
        QCOMPARE(row->detail(), u"Opens and closes the shelf on display."_s);
    }
};

VIREKO_TEST(ShortcutRowDesktopTest)
#include "ShortcutRowDesktopTest.moc"
