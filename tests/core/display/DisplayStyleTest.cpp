// Display styles per display, the screen edges, notch detection and remembering, and the native resolution.
#include "core/display/DisplayStyle.h"
#include "core/display/NativeResolution.h"
#include "core/display/NotchGeometry.h"
#include "tests/core/display/GeometryCompare.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>
#include <cmath>

using namespace vireko;
using namespace Qt::StringLiterals;

class DisplayStyleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void styleOfDisplay()
    {
        QCOMPARE(DisplayStyle::of(DisplayStyleChoice::notch(), false), DisplayStyle::hoverNotch());
        QCOMPARE(DisplayStyle::of(DisplayStyleChoice::notch(), true), DisplayStyle::notch());
        QCOMPARE(DisplayStyle::of(DisplayStyleChoice::pill(PillSide::left), true),
                 DisplayStyle::pill(PillSide::left));
        QCOMPARE(DisplayStyle::of(DisplayStyleChoice::pill(PillSide::left), false),
                 DisplayStyle::pill(PillSide::left));
        QVERIFY(DisplayStyle::pill(PillSide::left) != DisplayStyle::pill(PillSide::right));
        QVERIFY(DisplayStyle::notch() != DisplayStyle::hoverNotch());
        QVERIFY(qHash(DisplayStyle::pill(PillSide::left)) != qHash(DisplayStyle::pill(PillSide::right)));
    }

    void positions()
    {
        QCOMPARE(DisplayStyle::hoverNotch().position(), DisplayStylePosition::top);
        QCOMPARE(DisplayStyle::notch().position(), DisplayStylePosition::top);
        QCOMPARE(DisplayStyle::pill(PillSide::bottom).position(), DisplayStylePosition::bottom);
        QCOMPARE(DisplayStyle::pill(PillSide::left).position(), DisplayStylePosition::left);
        QCOMPARE(DisplayStyle::pill(PillSide::right).position(), DisplayStylePosition::right);
        QVERIFY(DisplayStyle::pill(PillSide::right).isPill());
        QVERIFY(!DisplayStyle::hoverNotch().isPill());
        QVERIFY(DisplayStyle::hoverNotch().isHoverNotch());
        QVERIFY(!DisplayStyle::notch().isHoverNotch());

        QVERIFY(isSide(DisplayStylePosition::left) && isSide(DisplayStylePosition::right));
        QVERIFY(!isSide(DisplayStylePosition::top) && !isSide(DisplayStylePosition::bottom));
        for (DisplayStylePosition p : allDisplayStylePositions)
            QCOMPARE(displayStylePositionFromRaw(rawValue(p)), p);
        QCOMPARE(rawValue(DisplayStylePosition::bottom), u"bottom"_s);
        QVERIFY(!displayStylePositionFromRaw(u"Top"_s));
    }

    void compute_data()
    {
        QTest::addColumn<double>("inset");
        QTest::addColumn<std::optional<Rect>>("left");
        QTest::addColumn<std::optional<Rect>>("right");
        QTest::addColumn<std::optional<Rect>>("notch");
        const std::optional<Rect> left = Rect(0, 950, 660, 32);
        const std::optional<Rect> right = Rect(852, 950, 660, 32);
        QTest::newRow("notch") << 32.0 << left << right << std::optional<Rect>(Rect(660, 950, 192, 32));
        QTest::newRow("no inset") << 0.0 << left << right << std::optional<Rect>();
        QTest::newRow("negative inset") << -4.0 << left << right << std::optional<Rect>();
        QTest::newRow("inset not a number") << std::nan("") << left << right << std::optional<Rect>();
        QTest::newRow("no left area") << 32.0 << std::optional<Rect>() << right << std::optional<Rect>();
        QTest::newRow("no right area") << 32.0 << left << std::optional<Rect>() << std::optional<Rect>();
        QTest::newRow("touching areas")
            << 32.0 << left << std::optional<Rect>(Rect(660, 950, 852, 32)) << std::optional<Rect>();
        QTest::newRow("overlapping areas")
            << 32.0 << left << std::optional<Rect>(Rect(600, 950, 912, 32)) << std::optional<Rect>();
    }
    void compute()
    {
        QFETCH(double, inset);
        QFETCH(std::optional<Rect>, left);
        QFETCH(std::optional<Rect>, right);
        QFETCH(std::optional<Rect>, notch);
        const Rect screen(0, 0, 1512, 982);
        const NotchGeometry geometry = NotchGeometry::compute(screen, inset, left, right);
        QCOMPARE(geometry.screenFrame, screen);
        QCOMPARE(geometry.hasNotch(), notch.has_value());
        if (notch) QCOMPARE(*geometry.notchRect, *notch);
    }

    void resolve()
    {
        const NotchGeometry cached{Rect(0, 0, 1512, 982), Rect(660, 950, 192, 32)};
        const NotchGeometry moved{Rect(1512, 0, 1512, 982), std::nullopt};
        QCOMPARE(NotchGeometry::resolve(moved, cached).notchRect,
                 std::optional<Rect>(Rect(2172, 950, 192, 32)));
        QCOMPARE(NotchGeometry::resolve(moved, cached).screenFrame, moved.screenFrame);
        // Stacked below the other display: the notch follows vertically too.
        const NotchGeometry below{Rect(200, -982, 1512, 982), std::nullopt};
        QCOMPARE(NotchGeometry::resolve(below, cached).notchRect,
                 std::optional<Rect>(Rect(860, -32, 192, 32)));

        const NotchGeometry otherHeight{Rect(1512, 0, 1512, 982.5), std::nullopt};
        QCOMPARE(NotchGeometry::resolve(otherHeight, cached), otherHeight);
        const NotchGeometry otherWidth{Rect(0, 0, 1511, 982), std::nullopt};
        QCOMPARE(NotchGeometry::resolve(otherWidth, cached), otherWidth);
        QCOMPARE(NotchGeometry::resolve(moved, std::nullopt), moved);
        QCOMPARE(NotchGeometry::resolve(moved, NotchGeometry{Rect(0, 0, 1512, 982), std::nullopt}), moved);

        const NotchGeometry live{Rect(0, 0, 1512, 982), Rect(600, 950, 100, 32)};
        QCOMPARE(NotchGeometry::resolve(live, cached), live);  // a live notch always wins
    }

    void nativeResolution()
    {
        using Modes = std::vector<DisplayModeSize>;
        QCOMPARE(
            NativeResolution::pick(Modes{{1512, 982, 3024, 1964, true}, {3840, 2160, 3840, 2160, false}}),
            (PixelSize{3024, 1964}));
        QCOMPARE(NativeResolution::pick(Modes{{1, 1, 2000, 1000, true}, {1, 1, 1000, 2000, true}}),
                 (PixelSize{2000, 1000}));
        // No native mode: the modes drawn one pixel per point come next, however small.
        QCOMPARE(
            NativeResolution::pick(Modes{{1920, 1080, 3840, 2160, false}, {1280, 800, 1280, 800, false}}),
            (PixelSize{1280, 800}));
        QCOMPARE(
            NativeResolution::pick(Modes{{1920, 1080, 3840, 2160, false}, {1280, 800, 2560, 1600, false}}),
            (PixelSize{3840, 2160}));
        QCOMPARE(NativeResolution::pick(Modes{}), std::nullopt);
        // Areas beyond 32 bits compare correctly.
        QCOMPARE(NativeResolution::pick(Modes{{1, 1, 70000, 70000, false}, {1, 1, 50000, 100000, false}}),
                 (PixelSize{50000, 100000}));
    }
};

VIREKO_TEST(DisplayStyleTest)
#include "DisplayStyleTest.moc"
