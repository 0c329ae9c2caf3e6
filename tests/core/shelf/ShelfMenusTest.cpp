// The shelf, project and filter menus as row models, and what their rows do.
#include "core/motion/Motion.h"
#include "tests/core/shelf/ShelfModelFakes.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;
using namespace vireko::test;

namespace {

// One line per row: "-" for a separator, "* " for a check mark, "(off) " for a disabled row, the count after
// two spaces, a submenu's rows indented below it.
QStringList render(const QList<MenuRow>& rows, const QString& indent = {})
{
    QStringList lines;
    for (const MenuRow& row : rows) {
        if (row.kind == MenuRow::Kind::separator) {
            lines.append(indent + "-");
            continue;
        }
        QString line = indent + (row.checked ? "* " : "") + (row.enabled ? "" : "(off) ") + row.title;
        // count is optional and tested for presence, not value, so a count of zero still prints,
        // as in "Pages  0".
        if (row.count) line += "  " + QString::number(*row.count);
        lines.append(line);
        lines += render(row.rows, indent + "  ");
    }
    return lines;
}

// Searches the given level only, not submenus. It returns a reference into the list, so a
// temporary menu lasts just for the statement that calls run on it. A missing title ends the test
// program through qFatal, so no return is needed after the loop.
const MenuRow& rowTitled(const QList<MenuRow>& rows, const QString& title)
{
    for (const MenuRow& row : rows)
        if (row.title == title) return row;
    qFatal("no row titled %s", qPrintable(title));
}

// Numbers from 1, so ids(2, "h") is h1, h2, and a count of 0 gives an empty list.
QStringList ids(int count, const QString& prefix)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list.append(prefix + QString::number(i));
    return list;
}

}  // namespace

// The menu tests compare a menu's rendered text, then call run on a row and look at what the model
// did. Rows show the state at the time they were built, so a changed check mark or count needs a
// fresh menu.
class ShelfMenusTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // With nothing hidden the Recently Hidden row is missing. Delete All Items is disabled only
    // when both lists are empty, so a single hidden item enables it.
    void shelfMenu_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("hidden");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("empty") << QStringList{} << 0
                               << QStringList{"Settings…", "-", "(off) Delete All Items", "-", "Quit Vireko"};
        QTest::newRow("nothing hidden")
            << QStringList{"a"} << 0 << QStringList{"Settings…", "-", "Delete All Items", "-", "Quit Vireko"};
        QTest::newRow("one hidden") << QStringList{} << 1
                                    << QStringList{"Settings…",        "Recently Hidden",
                                                   "  h1.png",         "  -",
                                                   "  Unhide",         "-",
                                                   "Delete All Items", "-",
                                                   "Quit Vireko"};
        // The submenu lists at most ten items, while the label of its last row gives the full 14;
        // for a single item it is plain Unhide.
        QStringList fourteen{"Settings…", "Recently Hidden"};
        for (const QString& id : ids(10, "h"))
            fourteen.append("  " + id + ".png");
        fourteen += QStringList{"  -", "  Unhide All 14", "-", "Delete All Items", "-", "Quit Vireko"};
        QTest::newRow("fourteen hidden") << QStringList{"a"} << 14 << fourteen;
    }
    void shelfMenu()
    {
        QFETCH(QStringList, items);
        QFETCH(int, hidden);
        QFETCH(QStringList, rows);
        Harness h;
        int settings = 0;
        h.model->commands.settings = [&] { ++settings; };
        h.deliver(shelf(items, ids(hidden, "h")));
        const QList<MenuRow> menu = h.model->shelfMenu();
        QCOMPARE(render(menu), rows);
        menu.first().run();
        QCOMPARE(settings, 1);
        if (hidden == 0) return;
        const MenuRow& recent = rowTitled(menu, "Recently Hidden");
        recent.rows.last().run();  // unhides every hidden item, not only the listed ten
        QCOMPARE(h.takeCalls(), QStringList{"1: unhide " + ids(hidden, "h").join(',')});
        // The fake engine only logs the unhide and sends no new snapshot, so the hidden items
        // still count: 1 shown and 14 hidden give "Deleted 15 items", 0 and 1 give "Deleted 1
        // item".
        rowTitled(menu, "Delete All Items").run();
        QCOMPARE(h.model->pendingUndo()->message(), QString("Deleted %1 item%2")
                                                        .arg(items.size() + hidden)
                                                        .arg(items.size() + hidden == 1 ? "" : "s"));
    }

    void projectMenu()
    {
        Harness h;
        QCOMPARE(render(h.model->projectMenu()), (QStringList{"* All Projects", "-"}));
        h.deliver(shelf({"a", "b", "c@s2"}));
        // A session is selected first so that the filter change below has something to clear.
        h.model->selectSession("s1");
        QList<MenuRow> menu = h.model->projectMenu();
        QCOMPARE(render(menu), (QStringList{"* All Projects", "-", "alpha  2", "beta  1"}));
        rowTitled(menu, "beta").run();
        QCOMPARE(h.model->filter().project, std::optional<QString>("beta"));
        QCOMPARE(h.model->selectedSessionID(), std::nullopt);  // every filter change clears it
        QCOMPARE(h.animator.asked.back(), Motion::filter());
        menu = h.model->projectMenu();
        QCOMPARE(render(menu), (QStringList{"All Projects", "-", "alpha  2", "* beta  1"}));
        // The selected session serves as the probe: had choosing beta again counted as a filter
        // change, s2 would be cleared.
        h.model->selectSession("s2");
        rowTitled(menu, "beta").run();  // the chosen project again: nothing changes
        QCOMPARE(h.model->selectedSessionID(), std::optional<QString>("s2"));
        rowTitled(menu, "All Projects").run();
        QCOMPARE(h.model->filter().project, std::nullopt);
    }

    void filterMenu()
    {
        Harness h;
        Snapshot snapshot = shelf({"a", "b.", "c@s2"});
        // shelf prepends, so the last code, c, is the first item.
        snapshot.items.first().kind = ShelfItemKind::pdf;  // c
        h.deliver(snapshot);
        QCOMPARE(render(h.model->filterMenu()),
                 (QStringList{"Images  2", "Pages  0", "Documents  1", "Artifacts  0", "Video  0", "Audio  0",
                              "Other  0", "-", "Only New", "-", "(off) Clear Filters"}));
        h.model->setProject(QString("alpha"));
        // Clear Filters resets kinds and only-new but keeps the project, so a project alone gives
        // it nothing to do.
        QCOMPARE(rowTitled(h.model->filterMenu(), "Clear Filters").enabled, false);  // a project alone
        // Each choice goes through a new menu. Only New drops the seen b and the project drops c,
        // which leaves a: one image and no document.
        rowTitled(h.model->filterMenu(), "Only New").run();
        rowTitled(h.model->filterMenu(), "Images").run();
        // Counts follow the project and only-new, not the chosen kinds.
        QCOMPARE(render(h.model->filterMenu()).mid(0, 3),
                 (QStringList{"* Images  1", "Pages  0", "Documents  0"}));
        QCOMPARE(rowTitled(h.model->filterMenu(), "Only New").checked, true);
        rowTitled(h.model->filterMenu(), "Clear Filters").run();
        QCOMPARE(h.model->filter().kinds, std::set<KindFilter>());
        QCOMPARE(h.model->filter().onlyNew, false);
        QCOMPARE(h.model->filter().project, std::optional<QString>("alpha"));
    }

    void openMenuKeepsTheShelfBusy()
    {
        Harness h;
        int ended = 0;
        h.model->onInteractionEnded = [&] { ++ended; };
        h.model->drawerChanged(1);
        h.model->menuOpened();
        QVERIFY(h.model->isBusy());
        QVERIFY(!h.model->tipsMayShow(1));
        h.model->menuClosed();
        QVERIFY(!h.model->isBusy());
        QVERIFY(h.model->tipsMayShow(1));
        // The count covers opening and closing together: the pair reports one ended interaction.
        QCOMPARE(ended, 1);
    }
};

VIREKO_TEST(ShelfMenusTest)
#include "ShelfMenusTest.moc"
