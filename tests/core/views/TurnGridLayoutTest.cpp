// The turn grid's columns, titles and the places of its sections and tiles.
#include "core/views/TurnGridLayout.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;

// Checks the layout arithmetic against figures worked out by hand. Column counts come first, then
// `place` turns folded flags and tile counts into section positions, which `cell` and `height`
// take as their input. Sections stack downwards, so a wrong bottom in one shifts every caption
// after it.
class TurnGridLayoutTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void adaptiveColumns_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("thumb");
        QTest::addColumn<int>("expected");
        QTest::newRow("300 holds two of 141") << 300.0 << 141.0 << 2;
        // Two tiles of 141 and one gap of 8 make exactly 290, the least width for two columns.
        // Likewise three of 160 need 480 + 16 = 496.
        QTest::newRow("exactly two") << 290.0 << 141.0 << 2;
        QTest::newRow("just short of two") << 289.0 << 141.0 << 1;
        QTest::newRow("three of 160") << 496.0 << 160.0 << 3;
        QTest::newRow("narrower than one tile") << 50.0 << 141.0 << 1;
        // Without a special case (300 + 8) / (0 + 8) would give 38 columns; a zero thumb must give
        // one.
        QTest::newRow("zero thumb") << 300.0 << 0.0 << 1;
    }
    void adaptiveColumns()
    {
        QFETCH(double, width);
        QFETCH(double, thumb);
        QFETCH(int, expected);
        QCOMPARE(TurnGridLayout::adaptiveColumns(width, thumb, 8), expected);
    }

    void titles()
    {
        // The limit is exclusive: 120 shows no title, 121 does.
        QVERIFY(!TurnGridLayout::showsTitle(120));
        QVERIFY(TurnGridLayout::showsTitle(121));
        QVERIFY(TurnGridLayout::showsTitle(160));
    }

    void fixedColumnsWin()
    {
        // A width of 1000 has room for six tiles of 160, yet the given 2 stands. A count of 0
        // means the width decides.
        QCOMPARE(TurnGridLayout(1000, Size{160, 120}, 2, 13).columns(), 2);
        QCOMPARE(TurnGridLayout(300, Size{141, 106}, 0, 13).columns(), 2);
    }

    void sections()
    {
        const TurnGridLayout layout(300, Size{141, 106}, 0, 13);
        // Each pair is the folded flag and the number of tiles.
        const auto placed = layout.place({{false, 3}, {true, 5}, {false, 1}});
        QCOMPARE(placed.size(), 3);
        // Open: caption, a gap of 6, two rows 8 apart.
        QCOMPARE(placed[0].captionY, 2.0);
        QCOMPARE(placed[0].gridY, 2.0 + 13 + 6);
        QCOMPARE(placed[0].rows, 2);
        QCOMPARE(placed[0].bottom, 21.0 + 106 + 8 + 106);
        // Folded: its caption alone, 12 below the section above.
        QCOMPARE(placed[1].captionY, placed[0].bottom + 12);
        QCOMPARE(placed[1].rows, 0);
        QCOMPARE(placed[1].bottom, placed[1].captionY + 13);
        QCOMPARE(placed[2].captionY, placed[1].bottom + 12);
        // The last section has one row: its caption is at 278, its grid at 297 and its bottom at
        // 403, so the height is 405 with the margin of 2.
        QCOMPARE(TurnGridLayout::height(placed), placed[2].bottom + 2);
        // The third tile of the first section starts the second row.
        const Rect third = layout.cell(placed[0], 2);
        QCOMPARE(third.origin.x, 0.0);
        // One row down is a tile height of 106 plus the gap of 8.
        QCOMPARE(third.origin.y, placed[0].gridY + 114);
        QCOMPARE(layout.cell(placed[0], 1).origin.x, 149.0);
    }

    void allFoldedAreCaptionsTwelveApart()
    {
        const TurnGridLayout layout(300, Size{141, 106}, 0, 13);
        const auto placed = layout.place({{true, 3}, {true, 2}, {true, 9}});
        for (int i = 1; i < placed.size(); ++i)
            QCOMPARE(placed[i].captionY - placed[i - 1].bottom, 12.0);
        // With no sections only the top and bottom margins of 2 remain.
        QCOMPARE(TurnGridLayout::height({}), 4.0);
    }
};

VIREKO_TEST(TurnGridLayoutTest)
#include "TurnGridLayoutTest.moc"
