// The rectangle type: standardising, half-open containment, null against empty intersections, insets,
// unions, whole-number rounding and equality, as Core Graphics defines them.
#include "core/display/Geometry.h"
#include "tests/core/display/GeometryCompare.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;

class GeometryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void standardized()
    {
        const Rect flipped(10, 20, -4, -6);
        QCOMPARE(flipped.standardized().origin, (Point{6, 14}));
        QCOMPARE(flipped.standardized().size, (Size{4, 6}));
        QCOMPARE(flipped.minX(), 6.0);
        QCOMPARE(flipped.maxX(), 10.0);
        QCOMPARE(flipped.minY(), 14.0);
        QCOMPARE(flipped.maxY(), 20.0);
        QCOMPARE(flipped.midX(), 8.0);
        QCOMPARE(flipped.midY(), 17.0);
        QCOMPARE(flipped.width(), 4.0);
        QCOMPARE(flipped.height(), 6.0);
        QVERIFY(Rect::null().standardized().isNull());
    }

    void equality()
    {
        QCOMPARE(Rect(10, 20, -4, -6), Rect(6, 14, 4, 6));
        QVERIFY(Rect(0, 0, 1, 1) != Rect(0, 0, 1, 2));
        QCOMPARE(Rect::null(), Rect::null());
        QCOMPARE(Rect(0, 0, 10, 10).intersection(Rect(20, 20, 1, 1)), Rect::null());
        QVERIFY(Rect() != Rect::null());  // the zero rectangle is empty, not null
    }

    void emptyAndNull()
    {
        QVERIFY(Rect::null().isNull());
        QVERIFY(Rect::null().isEmpty());
        QVERIFY(Rect().isEmpty());
        QVERIFY(!Rect().isNull());
        QVERIFY(Rect(5, 5, 0, 3).isEmpty());
        QVERIFY(!Rect(5, 5, -2, 3).isEmpty());
    }

    void containsPoint_data()
    {
        QTest::addColumn<Rect>("rect");
        QTest::addColumn<Point>("point");
        QTest::addColumn<bool>("inside");
        const Rect r(0, 0, 10, 5);
        QTest::newRow("origin corner") << r << Point{0, 0} << true;
        QTest::newRow("inside") << r << Point{9.999, 4.999} << true;
        QTest::newRow("max x edge") << r << Point{10, 2} << false;
        QTest::newRow("max y edge") << r << Point{2, 5} << false;
        QTest::newRow("left of") << r << Point{-0.001, 2} << false;
        QTest::newRow("flipped rect") << Rect(10, 5, -10, -5) << Point{0, 0} << true;
        QTest::newRow("flipped max edge") << Rect(10, 5, -10, -5) << Point{10, 5} << false;
        QTest::newRow("empty") << Rect(0, 0, 0, 5) << Point{0, 0} << false;
        QTest::newRow("null") << Rect::null() << Point{0, 0} << false;
    }
    void containsPoint()
    {
        QFETCH(Rect, rect);
        QFETCH(Point, point);
        QFETCH(bool, inside);
        QCOMPARE(rect.contains(point), inside);
    }

    void containsRect()
    {
        const Rect outer(0, 0, 100, 100);
        QVERIFY(outer.contains(Rect(0, 0, 100, 100)));
        QVERIFY(outer.contains(Rect(10, 10, 20, 20)));
        QVERIFY(outer.contains(Rect(30, 30, -20, -20)));
        QVERIFY(!outer.contains(Rect(90, 90, 20, 5)));
        QVERIFY(!outer.contains(Rect::null()));
        QVERIFY(!Rect::null().contains(outer));
    }

    void intersection_data()
    {
        QTest::addColumn<Rect>("a");
        QTest::addColumn<Rect>("b");
        QTest::addColumn<Rect>("expected");
        QTest::addColumn<bool>("intersects");
        QTest::newRow("overlap") << Rect(0, 0, 10, 10) << Rect(5, 5, 10, 10) << Rect(5, 5, 5, 5) << true;
        QTest::newRow("inside") << Rect(0, 0, 10, 10) << Rect(2, 3, 4, 5) << Rect(2, 3, 4, 5) << true;
        // Rectangles that only share an edge meet in an empty rectangle, not in the null one.
        QTest::newRow("shared edge") << Rect(0, 0, 10, 5) << Rect(0, 5, 10, 5) << Rect(0, 5, 10, 0) << true;
        QTest::newRow("shared corner") << Rect(0, 0, 1, 1) << Rect(1, 1, 1, 1) << Rect(1, 1, 0, 0) << true;
        QTest::newRow("gap") << Rect(0, 0, 10, 5) << Rect(0, 5.5, 10, 5) << Rect::null() << false;
        QTest::newRow("flipped") << Rect(10, 10, -10, -10) << Rect(5, 5, 10, 10) << Rect(5, 5, 5, 5) << true;
        QTest::newRow("with null") << Rect(0, 0, 10, 10) << Rect::null() << Rect::null() << false;
        QTest::newRow("empty inside") << Rect(0, 0, 10, 10) << Rect(3, 3, 0, 0) << Rect(3, 3, 0, 0) << true;
    }
    void intersection()
    {
        QFETCH(Rect, a);
        QFETCH(Rect, b);
        QFETCH(Rect, expected);
        QFETCH(bool, intersects);
        QCOMPARE(a.intersection(b), expected);
        QCOMPARE(b.intersection(a), expected);
        QCOMPARE(a.intersects(b), intersects);
        QCOMPARE(a.intersection(b).isNull(), !intersects);
    }

    void united()
    {
        QCOMPARE(Rect(0, 0, 10, 10).united(Rect(20, 5, 5, 10)), Rect(0, 0, 25, 15));
        QCOMPARE(Rect(0, 0, 10, 10).united(Rect::null()), Rect(0, 0, 10, 10));
        QCOMPARE(Rect::null().united(Rect(5, 5, -5, -5)), Rect(0, 0, 5, 5));
        QVERIFY(Rect::null().united(Rect::null()).isNull());
        // An empty rectangle still counts with its position.
        QCOMPARE(Rect(0, 0, 10, 10).united(Rect(50, 50, 0, 0)), Rect(0, 0, 50, 50));
    }

    void inset()
    {
        QCOMPARE(Rect(0, 0, 100, 50).insetBy(10, 5), Rect(10, 5, 80, 40));
        QCOMPARE(Rect(0, 0, 100, 50).insetBy(-24, -24), Rect(-24, -24, 148, 98));
        QCOMPARE(Rect(0, 0, 100, 50).grownBy(10), Rect(-10, -10, 120, 70));
        QCOMPARE(Rect(100, 50, -100, -50).insetBy(10, 5), Rect(10, 5, 80, 40));
        QCOMPARE(Rect(0, 0, 20, 20).insetBy(10, 10), Rect(10, 10, 0, 0));  // exactly used up: empty
        QVERIFY(Rect(0, 0, 20, 20).insetBy(10.5, 0).isNull());             // more than the width: null
        QVERIFY(Rect::null().insetBy(1, 1).isNull());
    }

    void offset()
    {
        QCOMPARE(Rect(1, 2, 3, 4).offsetBy(10, -2), Rect(11, 0, 3, 4));
        QVERIFY(Rect::null().offsetBy(1, 1).isNull());
    }

    void integral_data()
    {
        QTest::addColumn<Rect>("rect");
        QTest::addColumn<Rect>("expected");
        QTest::newRow("fractions") << Rect(10.5, 11.233, 30.3, 20.2) << Rect(10, 11, 31, 21);
        QTest::newRow("whole") << Rect(1, 2, 3, 4) << Rect(1, 2, 3, 4);
        QTest::newRow("negative origin") << Rect(-0.5, -1.5, 1, 1) << Rect(-1, -2, 2, 2);
        QTest::newRow("flipped") << Rect(10.5, 10.5, -0.5, -0.5) << Rect(10, 10, 1, 1);
        QTest::newRow("null") << Rect::null() << Rect::null();
    }
    void integral()
    {
        QFETCH(Rect, rect);
        QFETCH(Rect, expected);
        QCOMPARE(rect.integral(), expected);
    }
};

VIREKO_TEST(GeometryTest)
#include "GeometryTest.moc"
