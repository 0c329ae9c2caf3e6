// The sidebar's width limits and the grid columns beside it.
#include "core/display/RailSplit.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>
#include <limits>

using namespace vireko;

class RailSplitTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void widths()
    {
        const RailSplit split{700, 180, 12, 3, 12, 141};
        QCOMPARE(split.maximum(), 547.0);
        QCOMPARE(split.width(100), 180.0);
        QCOMPARE(split.width(300), 300.0);
        QCOMPARE(split.width(600), 547.0);
        QCOMPARE(split.width(std::numeric_limits<double>::quiet_NaN()), 180.0);
        QCOMPARE(split.width(std::numeric_limits<double>::infinity()), 180.0);
        // Too narrow for even one column beside the base: the sidebar keeps its base width.
        QCOMPARE((RailSplit{250, 180, 12, 3, 12, 141}.maximum()), 180.0);
    }

    void columns_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("sidebar");
        QTest::addColumn<int>("expected");
        QTest::newRow("three fit") << 3 << 180.0 << 3;
        QTest::newRow("widest sidebar") << 3 << 547.0 << 1;
        QTest::newRow("proposal clamped first") << 3 << 2000.0 << 1;
        QTest::newRow("two allowed") << 2 << 180.0 << 2;
        QTest::newRow("not finite") << 3 << std::numeric_limits<double>::infinity() << 3;
        QTest::newRow("between two and three") << 3 << 250.0 << 2;
    }
    void columns()
    {
        QFETCH(int, columns);
        QFETCH(double, sidebar);
        QFETCH(int, expected);
        const RailSplit split{700, 180, 12, columns, 12, 141};
        QCOMPARE(split.columnCount(sidebar), expected);
    }

    void degenerateColumnsStayDefined()
    {
        QCOMPARE((RailSplit{700, 180, 12, 3, 0, 0}.columnCount(180)), 3);
        QCOMPARE((RailSplit{192, 180, 12, 3, 0, 0}.columnCount(180)), 1);
        QCOMPARE((RailSplit{100, 180, 12, 3, 12, 141}.columnCount(180)), 1);
    }
};

VIREKO_TEST(RailSplitTest)
#include "RailSplitTest.moc"
