// A window factory finds the adapter of the settings object it is handed.
#include "tests/app/settings/SettingsFixture.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

// Checks that SettingsAdapter::of() returns the adapter built on exactly the given settings
// object, and nullptr before one exists or after it is gone.
class SettingsAdapterLookupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theAdapterOfASettingsObjectIsFoundWhileItLives()
    {
        test::SettingsFixture f(u"lookup"_s);
        QCOMPARE(SettingsAdapter::of(f.settings), &f.adapter);
        AppSettings other(f.defaults);
        QCOMPARE(SettingsAdapter::of(other), nullptr);
        {
            // The inner scope destroys this adapter while its settings object lives on, so the
            // last lookup must not return a dangling pointer.
            SettingsAdapter second(other);
            QCOMPARE(SettingsAdapter::of(other), &second);
        }
        QCOMPARE(SettingsAdapter::of(other), nullptr);
    }
};

VIREKO_TEST(SettingsAdapterLookupTest)
#include "SettingsAdapterLookupTest.moc"
