// The session-sidebar arrangement's widths, columns and strip, and the divider drag.
#include "core/views/RailLayout.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>
#include <limits>

using namespace vireko;

// RailLayout::make turns the content width and a proposed sidebar width into the width shown, a
// column count and a split that holds the limits. SidebarDrag uses such a split to turn pointer
// distances into clamped widths. It keeps state between calls: the first change fixes the starting
// width, and end returns the last width and clears the drag.
class RailLayoutTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void widths_data()
    {
        QTest::addColumn<double>("content");
        QTest::addColumn<double>("proposed");
        QTest::addColumn<double>("sidebar");
        QTest::addColumn<int>("columns");
        QTest::newRow("default") << 692.0 << 180.0 << 180.0 << 3;
        // Beside the sidebar, 13 go to the divider and margin. Three tiles of 160 with two gaps of
        // 8 need 496, and 692 - 183 - 13 is exactly 496; one more for the sidebar costs a column.
        QTest::newRow("183 keeps three") << 692.0 << 183.0 << 183.0 << 3;
        QTest::newRow("184 leaves two") << 692.0 << 184.0 << 184.0 << 2;
        // Two tiles need 328, which is just what 692 - 351 - 13 leaves.
        QTest::newRow("351 keeps two") << 692.0 << 351.0 << 351.0 << 2;
        QTest::newRow("352 leaves one") << 692.0 << 352.0 << 352.0 << 1;
        // The maximum keeps room for one tile: 692 - 13 - 160 = 519.
        QTest::newRow("600 shown at the maximum") << 692.0 << 600.0 << 519.0 << 1;
        QTest::newRow("100 shown at the base") << 692.0 << 100.0 << 180.0 << 3;
        // NaN fails every ordered comparison, so it needs an answer of its own, and that is the
        // base width.
        QTest::newRow("not finite") << 692.0 << std::numeric_limits<double>::quiet_NaN() << 180.0 << 3;
        // Here the same sum gives 350 - 173 = 177, which is below the base of 180. The base wins,
        // so the sidebar has a single possible width.
        QTest::newRow("narrow drawer cannot widen") << 350.0 << 300.0 << 180.0 << 1;
        QTest::newRow("no room for a tile still one column") << 100.0 << 180.0 << 180.0 << 1;
    }
    void widths()
    {
        QFETCH(double, content);
        QFETCH(double, proposed);
        QFETCH(double, sidebar);
        QFETCH(int, columns);
        const RailLayout layout = RailLayout::make(content, proposed);
        QCOMPARE(layout.sidebar, sidebar);
        QCOMPARE(layout.columns, columns);
    }

    void geometry()
    {
        const RailLayout layout = RailLayout::make(692, 200);
        QCOMPARE(layout.split.maximum(), 519.0);
        // The strip is centred on the middle of the hairline, which spans 200 to 201.
        QCOMPARE(layout.stripX(), 196.0);
        QCOMPARE(layout.stripX() + RailLayout::stripWidth / 2, 200.5);
        // The content begins 13 after the sidebar's 200, past the hairline of 1 and a margin of
        // 12.
        QCOMPARE(layout.contentX(), 213.0);
        // The grid is as wide as its two columns and their gap, 328, and not the 479 available.
        QCOMPARE(layout.gridWidth(), 2 * 160.0 + 8);
    }

    void dragKeepsItsStart()
    {
        const RailSplit split = RailLayout::make(692, 180).split;
        SidebarDrag drag;
        QVERIFY(!drag.active());
        QCOMPARE(drag.change(200, 10, split), 210.0);
        // The shown width follows the drag; the start stays the one of the first move.
        QCOMPARE(drag.change(210, 30, split), 230.0);
        QCOMPARE(*drag.dragged(), 230.0);
        // The end also reckons from 200, so 40 gives 240, and only afterwards is the drag cleared.
        QCOMPARE(drag.end(230, 40, split), 240.0);
        QVERIFY(!drag.active());
        QVERIFY(!drag.dragged());
    }

    void dragClampsAtBothEnds_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("final");
        QTest::newRow("past the base") << 200.0 << -500.0 << 180.0;
        QTest::newRow("past the maximum") << 200.0 << 900.0 << 519.0;
        QTest::newRow("inside") << 200.0 << 50.0 << 250.0;
    }
    void dragClampsAtBothEnds()
    {
        QFETCH(double, start);
        QFETCH(double, dx);
        QFETCH(double, final);
        const RailSplit split = RailLayout::make(692, 180).split;
        SidebarDrag drag;
        QCOMPARE(drag.change(start, dx, split), final);
        // Ending at the same distance must give the same clamped width as the last change, so the
        // divider does not jump on release.
        QCOMPARE(drag.end(start, dx, split), final);
    }

    void endWithoutMoveUsesTheShownWidth()
    {
        const RailSplit split = RailLayout::make(692, 180).split;
        SidebarDrag drag;
        // Without an earlier change no start is stored, so end takes the width passed to it as the
        // start.
        QCOMPARE(drag.end(260, 0, split), 260.0);
    }
};

VIREKO_TEST(RailLayoutTest)
#include "RailLayoutTest.moc"
