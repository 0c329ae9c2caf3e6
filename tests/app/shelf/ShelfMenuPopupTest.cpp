// The shelf's menus on screen: placement under or over the control, the rows as menu items, the open state.
#include "app/items/QtItemPorts.h"
#include "app/shelf/ShelfMenuPopup.h"
#include "app/shelf/ShelfModelAdapter.h"
#include "tests/support/MemorySettings.h"
#include "tests/support/TestRegistry.h"

#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace vireko;

// Placement is checked as plain arithmetic and the rows on a menu that is never shown. Only the
// last case opens a real popup, through the adapter.
class ShelfMenuPopupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void position_data()
    {
        QTest::addColumn<QRect>("control");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<int>("height");
        QTest::addColumn<QPoint>("expected");
        // The usable area runs from y 25 to y 900.
        const QRect screen(0, 25, 1440, 875);
        QTest::newRow("hangs 4 below") << QRect(100, 30, 80, 24) << screen << 200 << QPoint(100, 58);
        // 672 + 24 + 4 = 700, and 700 + 200 = 900 just touches the lower edge, which still counts
        // as fitting.
        QTest::newRow("just fits") << QRect(100, 672, 80, 24) << screen << 200 << QPoint(100, 700);
        // Below, the menu would start at 888 and end at 1088, past 900. Above, it starts at 860 -
        // 4 - 200 = 656.
        QTest::newRow("stands 4 above") << QRect(100, 860, 80, 24) << screen << 200 << QPoint(100, 656);
        // 0 + 2 + 4 = 6 would lie above the usable area, so the menu is held at 31, which is 6
        // under its top at 25.
        QTest::newRow("kept under the top") << QRect(100, 0, 80, 2) << screen << 200 << QPoint(100, 31);
        QTest::newRow("second screen")
            << QRect(1600, 900, 50, 20) << QRect(1440, 0, 1920, 1080) << 150 << QPoint(1600, 924);
        // 924 + 300 = 1224 passes 1080, so the menu goes above: 900 - 4 - 300 = 596. The row
        // before ends at 1074 and stays below.
        QTest::newRow("second screen, taller menu")
            << QRect(1600, 900, 50, 20) << QRect(1440, 0, 1920, 1080) << 300 << QPoint(1600, 596);
    }
    void position()
    {
        QFETCH(QRect, control);
        QFETCH(QRect, available);
        QFETCH(int, height);
        QFETCH(QPoint, expected);
        QCOMPARE(ShelfMenuPopup::position(control, available, height), expected);
    }

    void rowsBecomeItems()
    {
        int ran = 0;
        MenuRow counted = MenuRow::command("alpha & co", [&] { ++ran; });
        counted.count = 12;
        counted.checked = true;
        MenuRow off = MenuRow::command("Clear Filters", {});
        off.enabled = false;
        const auto menu = ShelfMenuPopup::build(
            {counted, MenuRow::separator(),
             MenuRow::submenu("Recently Hidden", {MenuRow::command("a.png", [] {})}), off});
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.size(), 4);
        // A single ampersand in an action's text would mark a shortcut letter, so it is doubled.
        // The count follows after two spaces.
        QCOMPARE(actions[0]->text(), QString("alpha && co  12"));
        QVERIFY(actions[0]->isChecked());
        QVERIFY(actions[1]->isSeparator());
        QCOMPARE(actions[2]->menu()->actions().first()->text(), QString("a.png"));
        QVERIFY(!actions[3]->isEnabled());
        actions[0]->trigger();
        QCOMPARE(ran, 1);
    }

    void openWhileShown()
    {
        QTemporaryDir home;
        MemorySettings settings;
        ShelfModelAdapter adapter(
            settings, {{"HOME", home.path()}, {"VIREKO_SUPPORT_DIR", home.path() + "/support"}}, 1.0,
            qtItemPorts());
        int ended = 0;
        bool openWhileShown = false;
        adapter.model().onInteractionEnded = [&] { ++ended; };
        // Queued before the menu opens, because showProjectMenu does not return until the popup
        // closes. The timer fires inside that wait, notes the open state and closes the popup;
        // otherwise the test would hang.
        QTimer::singleShot(0, [&] {
            openWhileShown = adapter.model().isMenuOpen();
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        });
        adapter.showProjectMenu(QRect(100, 30, 80, 24));
        QVERIFY(openWhileShown);
        QVERIFY(!adapter.model().isMenuOpen());
        // Closing the menu must report the end of the interaction once, not once for each step of
        // the closing.
        QCOMPARE(ended, 1);
    }
};

VIREKO_TEST(ShelfMenuPopupTest)
#include "ShelfMenuPopupTest.moc"
