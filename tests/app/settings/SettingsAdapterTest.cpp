// The settings object's signals: set on every store, changed only when the record changed, one per notice.
#include "app/settings/SettingsAdapter.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

class SettingsAdapterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void signalsFollowTheStores()
    {
        QTemporaryDir dir;
        UserDefaults store(dir.filePath(u"defaults.json"_s));
        AppSettings settings(store, {});
        SettingsAdapter adapter(settings);
        QSignalSpy set(&adapter, &SettingsAdapter::prefsSet);
        QSignalSpy changed(&adapter, &SettingsAdapter::prefsChanged);
        QSignalSpy hotkey(&adapter, &SettingsAdapter::hotkeyErrorChanged);

        settings.edit([](Preferences& p) { p.quietMode = false; });
        QCOMPARE(set.count(), 1);
        QCOMPARE(changed.count(), 0);
        settings.edit([](Preferences& p) { p.quietMode = true; });
        QCOMPARE(changed.count(), 1);
        // Saved by the time observers hear of it.
        QCOMPARE(store.value(u"quietMode"_s), DefaultsValue(true));
        settings.setHotkeyError(u"Ctrl+Alt+Space is taken by another program."_s);
        QCOMPARE(hotkey.count(), 1);
        QCOMPARE(set.count(), 2);
    }
};

VIREKO_TEST(SettingsAdapterTest)
#include "SettingsAdapterTest.moc"
