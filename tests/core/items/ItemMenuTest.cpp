// The tile's menu entries per kind, its accessibility label, and presses and click counts.
#include "core/items/ItemMenu.h"
#include "tests/support/TestRegistry.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace vireko {

// Checks the tile's menu, its spoken label and its mouse handling on plain values, with no window
// or real files. The menu tests build a ShelfItem with item(), flatten its entries to text with
// labels() and compare the whole list, so order and separators count as well as wording. The press
// tests feed times and points straight into ClickCounter and TilePress; both keep state between
// calls, so the order of the calls is part of each test.
class ItemMenuTest : public QObject {
    Q_OBJECT

    static ShelfItem item(ShelfItemKind kind, bool local, int versions = 1)
    {
        ShelfItem made;
        made.id = u"a"_s;
        made.kind = kind;
        made.title = u"Sketch"_s;
        // Without a file URL the item counts as remote, which swaps the file commands for the
        // browser and link ones.
        if (local) made.fileURL = QUrl::fromLocalFile(u"/tmp/a"_s);
        // The list holds the versions besides the item itself: 3 asks for two list elements, and
        // the menu then says "Compare 3 Versions".
        if (versions > 1) made.versions = QList<ItemVersion>(versions - 1);
        return made;
    }

    static QStringList labels(const ShelfItem& shown)
    {
        QStringList out;
        // An entry without an action is a separator and is shown as a dash.
        for (const ItemMenuEntry& entry : ItemMenu::entries(shown))
            out.append(entry.action ? entry.label : u"-"_s);
        return out;
    }

private Q_SLOTS:
    void entries_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("local");
        QTest::addColumn<int>("versions");
        QTest::addColumn<QStringList>("expected");
        const QStringList tail{u"-"_s, u"Hide from Shelf"_s, u"Delete"_s};
        QTest::newRow("image with three versions")
            << int(ShelfItemKind::image) << true << 3
            << QStringList{u"Preview"_s, u"Compare 3 Versions"_s, u"Open"_s,      u"Show in Folder"_s,
                           u"-"_s,       u"Copy Path"_s,          u"Copy Image"_s} +
                   tail;
        // With a single version there is nothing to compare, so only that entry drops out.
        QTest::newRow("image with one version")
            << int(ShelfItemKind::image) << true << 1
            << QStringList{u"Preview"_s, u"Open"_s,      u"Show in Folder"_s,
                           u"-"_s,       u"Copy Path"_s, u"Copy Image"_s} +
                   tail;
        QTest::newRow("remote artifact") << int(ShelfItemKind::artifact) << false << 1
                                         << QStringList{u"Open in Browser"_s, u"-"_s, u"Copy Link"_s} + tail;
        QTest::newRow("pdf") << int(ShelfItemKind::pdf) << true << 1
                             << QStringList{u"Preview"_s, u"Open"_s, u"Show in Folder"_s, u"-"_s,
                                            u"Copy Path"_s} +
                                    tail;
    }
    void entries()
    {
        QFETCH(int, kind);
        QFETCH(bool, local);
        QFETCH(int, versions);
        QFETCH(QStringList, expected);
        QCOMPARE(labels(item(ShelfItemKind(kind), local, versions)), expected);
        // The last entry is Delete in every row, and it must carry the destructive mark.
        QVERIFY(ItemMenu::entries(item(ShelfItemKind(kind), local, versions)).last().destructive);
    }

    void labelsSayKindAndNew()
    {
        ShelfItem sketch = item(ShelfItemKind::image, true);
        QCOMPARE(ItemText::accessibleLabel(sketch), u"Sketch, Image, new"_s);
        // Any seen date, even a default one, removes "new" from the label.
        sketch.seenAt = Date();
        QCOMPARE(ItemText::accessibleLabel(sketch), u"Sketch, Image"_s);
        QCOMPARE(ItemText::kindWord(ShelfItemKind::artifact), u"Published artifact"_s);
    }

    void clickCounts()
    {
        ClickCounter counter;
        QCOMPARE(counter.press(10.0, Point{5, 5}, 0.4), 1);
        QCOMPARE(counter.press(10.3, Point{6, 5}, 0.4), 2);
        // This press is 0.6 after the first but 0.3 after the second, so the 0.4 limit applies to
        // the gap since the previous press, not to the whole series.
        QCOMPARE(counter.press(10.6, Point{6, 5}, 0.4), 3);
        QCOMPARE(counter.press(11.5, Point{6, 5}, 0.4), 1);   // too late
        QCOMPARE(counter.press(11.6, Point{40, 5}, 0.4), 1);  // too far
    }

    void pressBecomesDrag()
    {
        TilePress press;
        press.begin(Point{0, 0});
        // The result of move() tells whether the tile still looks pressed. The limit lies at 3
        // units: 2.9 stays a press, and exactly 3 starts a drag.
        QVERIFY(press.move(Point{2.9, 0}));
        QVERIFY(!press.isDrag());
        QVERIFY(!press.move(Point{0, 3}));
        QVERIFY(press.isDrag());
        // Distance is measured from where the press began: this point is 1 away from there but
        // more than 3 from the previous one. Coming back restores the pressed look without undoing
        // the drag.
        QVERIFY(press.move(Point{1, 0}));  // pressed again, still a drag
        QVERIFY(press.isDrag());
        press.end();
        QVERIFY(!press.looksPressed());
    }
};

VIREKO_TEST(ItemMenuTest)

}  // namespace vireko

#include "ItemMenuTest.moc"
