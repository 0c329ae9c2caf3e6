// The version strip: equal cells, the track between the outer cells' centres, and hits clamped to the ends.
#include "core/compare/CompareStrip.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>
#include <limits>

using namespace vireko;

class CompareStripTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layout()
    {
        QCOMPARE(CompareStrip::layout(400, 4), (CompareStrip::Layout{100, 50, 350}));
        QCOMPARE(CompareStrip::cellCentre(400, 4, 2), 250.0);
        // No versions: one cell as wide as the strip, a track of no length.
        const auto empty = CompareStrip::layout(400, 0);
        QCOMPARE(empty.cell, 400.0);
        QCOMPARE(empty.trackTo - empty.trackFrom, 0.0);
    }

    void hit_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::newRow("inside the third cell") << 250.0 << 400.0 << 4 << 2;
        QTest::newRow("last pixel") << 399.0 << 400.0 << 4 << 3;
        QTest::newRow("right edge") << 400.0 << 400.0 << 4 << 3;
        QTest::newRow("far right") << 9000.0 << 400.0 << 4 << 3;
        QTest::newRow("left of the strip") << -5.0 << 400.0 << 4 << 0;
        QTest::newRow("cell boundary") << 100.0 << 400.0 << 4 << 1;
        QTest::newRow("no versions") << 200.0 << 400.0 << 0 << 0;
        QTest::newRow("no width") << 200.0 << 0.0 << 4 << 0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 400.0 << 4 << 0;
    }
    void hit()
    {
        QFETCH(double, x);
        QFETCH(double, width);
        QFETCH(int, count);
        QFETCH(int, index);
        QCOMPARE(CompareStrip::hit(x, width, count), index);
    }
};

VIREKO_TEST(CompareStripTest)
#include "CompareStripTest.moc"
