// Placement of the compare viewer: surface beside the drawer, rest and reach frames, zoom, bridge, overlay.
#include "core/compare/CompareGeometry.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;

namespace vireko {
// Readable failures for rectangles.
static char* toString(const Rect& r)
{
    return QTest::toString(QStringLiteral("(%1, %2, %3, %4)")
                               .arg(r.origin.x)
                               .arg(r.origin.y)
                               .arg(r.size.width)
                               .arg(r.size.height));
}
}  // namespace vireko

Q_DECLARE_METATYPE(vireko::Rect)
Q_DECLARE_METATYPE(std::optional<vireko::Rect>)
Q_DECLARE_METATYPE(QList<vireko::Rect>)

namespace {
const Rect laptop(0, 0, 1512, 944);
const Rect topDrawer(396, 624, 720, 320);
const Rect thumbnail(500, 700, 112, 84);
}  // namespace

class CompareGeometryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void surface_data()
    {
        QTest::addColumn<Rect>("visible");
        QTest::addColumn<std::optional<Rect>>("drawer");
        QTest::addColumn<Rect>("expected");
        QTest::newRow("below a top drawer") << laptop << std::optional(topDrawer) << Rect(336, 32, 840, 548);
        QTest::newRow("above a bottom drawer")
            << laptop << std::optional(Rect(396, 0, 720, 320)) << Rect(336, 364, 840, 548);
        QTest::newRow("right of a left drawer")
            << laptop << std::optional(Rect(0, 0, 300, 944)) << Rect(492, 152, 840, 640);
        QTest::newRow("left of a right drawer")
            << laptop << std::optional(Rect(1212, 0, 300, 944)) << Rect(180, 152, 840, 640);
        QTest::newRow("no drawer") << laptop << std::optional<Rect>() << Rect(336, 152, 840, 640);
        // The band below is 1024 x 288, too low, so the surface lies over the drawer.
        QTest::newRow("no band fits")
            << Rect(0, 0, 1024, 600) << std::optional(Rect(152, 300, 720, 300)) << Rect(92, 32, 840, 536);
        // Left and right bands of 688 x 944 each: the earlier (left) one wins.
        QTest::newRow("equal bands") << Rect(0, 0, 2000, 944) << std::optional(Rect(700, 0, 600, 944))
                                     << Rect(32, 152, 624, 640);
        // The bands come from the drawer's edges even when it lies outside the visible frame.
        QTest::newRow("drawer above the visible frame")
            << Rect(0, 0, 1512, 900) << std::optional(Rect(396, 900, 720, 44)) << Rect(336, 124, 840, 640);
        QTest::newRow("second screen")
            << Rect(1512, -200, 1920, 1080) << std::optional(Rect(2112, 736, 720, 144))
            << Rect(2052, -58, 840, 640);
        QTest::newRow("too low") << Rect(0, 0, 1512, 64) << std::optional<Rect>() << Rect(336, 32, 840, 0);
        QTest::newRow("too narrow") << Rect(0, 0, 50, 944) << std::optional<Rect>() << Rect(25, 152, 0, 640);
    }
    void surface()
    {
        QFETCH(Rect, visible);
        QFETCH(std::optional<Rect>, drawer);
        QFETCH(Rect, expected);
        QCOMPARE(CompareGeometry::surface(visible, drawer), expected);
    }

    void restAndReach()
    {
        const Rect s = CompareGeometry::surface(laptop, topDrawer);
        QCOMPARE(CompareGeometry::restFrame(s), Rect(304, 0, 904, 612));
        QCOMPARE(CompareGeometry::reach(s, thumbnail), Rect(304, -180, 904, 972));
        QCOMPARE(CompareGeometry::reach(s, std::nullopt), CompareGeometry::restFrame(s));
        // A thumbnail well inside the rest frame leaves it as it is.
        QCOMPARE(CompareGeometry::reach(s, Rect(700, 280, 112, 84)), CompareGeometry::restFrame(s));
        // Left and below the surface: the reach grows on both axes, symmetric about the surface's centre.
        const Rect wide = CompareGeometry::reach(Rect(500, 500, 200, 100), Rect(0, 0, 100, 100));
        QCOMPARE(wide, Rect(-8, -8, 1216, 1116));
        QVERIFY(wide.contains(Rect(0, 0, 100, 100).insetBy(-8, -8)));
    }

    void zoom_data()
    {
        QTest::addColumn<std::optional<Rect>>("thumb");
        QTest::addColumn<Rect>("surface");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        const Rect s(336, 32, 840, 548);
        QTest::newRow("thumbnail") << std::optional(thumbnail) << s << 112.0 / 840 << -200.0 << -436.0;
        QTest::newRow("wider than the surface")
            << std::optional(Rect(0, 0, 1000, 100)) << s << 1.0 << -256.0 << 256.0;
        QTest::newRow("narrower than a tenth")
            << std::optional(Rect(746, 296, 20, 20)) << s << 0.1 << 0.0 << 0.0;
        QTest::newRow("no thumbnail") << std::optional<Rect>() << s << 0.9 << 0.0 << 0.0;
        QTest::newRow("empty surface")
            << std::optional(thumbnail) << Rect(10, 10, 0, 100) << 0.9 << 0.0 << 0.0;
    }
    void zoom()
    {
        QFETCH(std::optional<Rect>, thumb);
        QFETCH(Rect, surface);
        QFETCH(double, scale);
        QFETCH(double, dx);
        QFETCH(double, dy);
        const auto z = CompareGeometry::zoom(thumb, surface);
        QCOMPARE(z.scale, scale);
        QCOMPARE(z.offset.width, dx);
        QCOMPARE(z.offset.height, dy);
    }

    void bridge_data()
    {
        QTest::addColumn<Rect>("drawer");
        QTest::addColumn<Rect>("surface");
        QTest::addColumn<QList<Rect>>("strips");  // after the drawer and the surface
        QTest::newRow("below") << topDrawer << Rect(336, 32, 840, 548)
                               << QList<Rect>{Rect(396, 580, 720, 44)};
        QTest::newRow("above") << Rect(396, 0, 720, 320) << Rect(336, 364, 840, 548)
                               << QList<Rect>{Rect(396, 320, 720, 44)};
        QTest::newRow("left") << Rect(1212, 0, 300, 944) << Rect(180, 152, 840, 640)
                              << QList<Rect>{Rect(1020, 152, 192, 640)};
        QTest::newRow("right") << Rect(0, 0, 300, 944) << Rect(492, 152, 840, 640)
                               << QList<Rect>{Rect(300, 152, 192, 640)};
        QTest::newRow("touching") << Rect(0, 100, 100, 100) << Rect(0, 0, 100, 100)
                                  << QList<Rect>{Rect(0, 100, 100, 0)};
        QTest::newRow("overlapping") << Rect(0, 0, 100, 100) << Rect(50, 50, 100, 100) << QList<Rect>{};
        QTest::newRow("diagonal") << Rect(200, 200, 100, 100) << Rect(0, 0, 100, 100) << QList<Rect>{};
    }
    void bridge()
    {
        QFETCH(Rect, drawer);
        QFETCH(Rect, surface);
        QFETCH(QList<Rect>, strips);
        const QList<Rect> expected = QList<Rect>{drawer, surface} + strips;
        QCOMPARE(CompareGeometry::bridge(drawer, surface), expected);
    }

    void overlay()
    {
        const Rect box(0, 0, 400, 300);
        const auto o = CompareGeometry::overlay(Size{1000, 500}, Size{800, 800}, box);
        QVERIFY(o.has_value());
        QCOMPARE(o->a, Rect(12.5, 56.25, 375, 187.5));
        QCOMPARE(o->b, Rect(50, 0, 300, 300));

        // Swapped sizes swap the rectangles; one scale for both.
        const auto swapped = CompareGeometry::overlay(Size{800, 800}, Size{1000, 500}, box);
        QCOMPARE(swapped->a, o->b);
        QCOMPARE(swapped->b, o->a);

        // A box away from the origin: both centred on its centre.
        const auto moved = CompareGeometry::overlay(Size{100, 50}, Size{50, 100}, Rect(100, 200, 200, 200));
        QCOMPARE(moved->a, Rect(100, 250, 200, 100));
        QCOMPARE(moved->b, Rect(150, 200, 100, 200));
    }

    void overlayUnusable_data()
    {
        QTest::addColumn<double>("aw");
        QTest::addColumn<double>("ah");
        QTest::addColumn<double>("bw");
        QTest::addColumn<double>("bh");
        QTest::addColumn<Rect>("box");
        const Rect box(0, 0, 400, 300);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("zero width") << 0.0 << 10.0 << 10.0 << 10.0 << box;
        QTest::newRow("negative height") << 10.0 << 10.0 << 10.0 << -1.0 << box;
        QTest::newRow("not a number") << 10.0 << nan << 10.0 << 10.0 << box;
        QTest::newRow("infinite") << inf << 10.0 << 10.0 << 10.0 << box;
        QTest::newRow("flat box") << 10.0 << 10.0 << 10.0 << 10.0 << Rect(0, 0, 400, 0);
    }
    void overlayUnusable()
    {
        QFETCH(double, aw);
        QFETCH(double, ah);
        QFETCH(double, bw);
        QFETCH(double, bh);
        QFETCH(Rect, box);
        QVERIFY(!CompareGeometry::overlay(Size{aw, ah}, Size{bw, bh}, box).has_value());
    }
};

VIREKO_TEST(CompareGeometryTest)
#include "CompareGeometryTest.moc"
