// The displays the settings list come from the screens, each with a lasting id; a window factory finds the
// adapter of the settings object it is handed.
#include "app/settings/ScreenDisplays.h"
#include "tests/app/settings/SettingsFixture.h"
#include "tests/support/TestRegistry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QUuid>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

// Compares the listed displays with the screens Qt reports, then checks that SettingsAdapter::of()
// finds an adapter by its settings object and stops finding it once the adapter is destroyed.
class ScreenDisplaysTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyScreenIsListedWithAStableId()
    {
        const std::vector<DisplayInfo> displays = ScreenDisplays::current();
        QCOMPARE(displays.size(), std::size_t(QGuiApplication::screens().size()));
        QScreen* screen = QGuiApplication::primaryScreen();
        // The primary screen is expected to come first in the list.
        const DisplayInfo first = displays.front();
        QVERIFY(!QUuid::fromString(first.id).isNull());
        QCOMPARE(ScreenDisplays::id(screen), first.id);
        QCOMPARE(first.frame.width(), double(screen->geometry().width()));
        QVERIFY(first.resolution);
        // Qt's geometry is in device-independent pixels while the resolution counts physical ones:
        // a width of 1280 at a ratio of 1.5 gives 1920.
        QCOMPARE(first.resolution->width, qRound(screen->geometry().width() * screen->devicePixelRatio()));
        QVERIFY(!first.name.isEmpty());
    }

    void theAdapterOfASettingsObjectIsFoundWhileItLives()
    {
        test::SettingsFixture f(u"lookup"_s);
        QCOMPARE(SettingsAdapter::of(f.settings), &f.adapter);
        // Shares the fixture's store but has no adapter, so the lookup must go by settings object
        // and not by store.
        AppSettings other(f.defaults);
        QCOMPARE(SettingsAdapter::of(other), nullptr);
        {
            SettingsAdapter second(other);
            QCOMPARE(SettingsAdapter::of(other), &second);
        }
        QCOMPARE(SettingsAdapter::of(other), nullptr);
    }
};

VIREKO_TEST(ScreenDisplaysTest)
#include "ScreenDisplaysTest.moc"
