// The drawer's growth arithmetic: interpolation, the perceived curve, geometric lengths, held growth along
// the edge, extrapolation past the open rectangle, reveal and proportional radii.
#include "core/display/DrawerGrowth.h"
#include "tests/core/display/GeometryCompare.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>
#include <cmath>

using namespace vireko;

class DrawerGrowthTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mixAndUnit()
    {
        QCOMPARE(mix(10.0, 20.0, 0.25), 12.5);
        QCOMPARE(mix(10.0, 20.0, 1.5), 25.0);
        QCOMPARE(mix(Rect(0, 0, 10, 10), Rect(10, 20, 30, 40), 0.5), Rect(5, 10, 20, 25));
        // A rectangle with a negative width is read in its standardised form.
        QCOMPARE(mix(Rect(10, 0, -10, 10), Rect(0, 0, 10, 10), 0.5), Rect(0, 0, 10, 10));
        QCOMPARE(unit(-2), 0.0);
        QCOMPARE(unit(0.25), 0.25);
        QCOMPARE(unit(3), 1.0);
        QCOMPARE(unit(std::nan("")), 1.0);
    }

    void constants()
    {
        const double ratio =
            std::sqrt((DrawerGrowth::referenceOpen.width * DrawerGrowth::referenceOpen.height) /
                      (DrawerGrowth::referenceRest.width * DrawerGrowth::referenceRest.height));
        QVERIFY(test::near(ratio, DrawerGrowth::referenceRatio, 1e-15));
        QVERIFY(test::near(DrawerGrowth::logRatio, 1.658179250862563, 1e-15));
    }

    void perceived()
    {
        QCOMPARE(DrawerGrowth::perceived(0), 0.0);
        QVERIFY(test::near(DrawerGrowth::perceived(1), 1.0, 1e-15));
        QVERIFY(test::near(DrawerGrowth::perceived(0.5),
                           std::log(3.1248718355588428) / std::log(5.2497436711176855)));
        QVERIFY(std::abs(DrawerGrowth::perceived(0.5) - 0.6871) < 1e-4);
        QVERIFY(std::abs(DrawerGrowth::perceived(-0.1) - (-0.2563)) < 1e-4);
        QVERIFY(DrawerGrowth::perceived(1.2) > 1);
    }

    void length()
    {
        QVERIFY(test::near(DrawerGrowth::length(38, 320, 0.5), std::sqrt(38.0 * 320.0)));
        QVERIFY(std::abs(DrawerGrowth::length(38, 320, 0.5) - 110.27) < 0.01);
        QCOMPARE(DrawerGrowth::length(0, 320, 0.5), 160.0);
        QCOMPARE(DrawerGrowth::length(38, 0, 0.5), 19.0);
        QCOMPARE(DrawerGrowth::length(38, 320, 0), 38.0);
    }

    void endsForEveryEdge()
    {
        const Rect rest(656, 950, 200, 32);
        const Rect open(396, 622, 720, 360);
        for (RectSide edge : {RectSide::minX, RectSide::maxX, RectSide::minY, RectSide::maxY})
            for (double hold : {0.0, 0.1, 0.5}) {
                VIREKO_COMPARE_NEAR(DrawerGrowth::frame(rest, open, 0, edge, hold), rest);
                VIREKO_COMPARE_NEAR(DrawerGrowth::frame(rest, open, 1, edge, hold), open);
            }
    }

    void heldLength()
    {
        const Rect rest(680, 979, 160, 3);  // a line at the top edge
        const Rect open(400, 622, 720, 360);
        // Without a hold the growth is the unheld one whatever the sign of the hold.
        QCOMPARE(DrawerGrowth::frame(rest, open, 0.4, RectSide::maxY, 0),
                 DrawerGrowth::frame(rest, open, 0.4, RectSide::maxY, -1));
        const Rect held = DrawerGrowth::frame(rest, open, 0.3, RectSide::maxY, 0.3);
        QCOMPARE(held.width(), rest.width());
        QCOMPARE(held.maxY(), rest.maxY());
        QCOMPARE(held.midX(), rest.midX());
        QVERIFY(test::near(held.height(), DrawerGrowth::length(3, 360, DrawerGrowth::perceived(0.3))));
        QVERIFY(held.height() > rest.height());

        // A hold of 1 counts as 0.99: length and position move only in the last hundredth.
        const Rect late = DrawerGrowth::frame(rest, open, 0.99, RectSide::maxY, 1);
        QCOMPARE(late.width(), rest.width());
        const Rect halfway = DrawerGrowth::frame(rest, open, 0.995, RectSide::maxY, 1);
        QVERIFY(test::near(halfway.width(), DrawerGrowth::length(160, 720, DrawerGrowth::perceived(0.5))));
        VIREKO_COMPARE_NEAR(DrawerGrowth::frame(rest, open, 1, RectSide::maxY, 1), open);
    }

    void sideEdges()
    {
        // A left pill line growing into a tall drawer: the width is the depth, the height the length.
        const Rect rest(10, 451, 4, 48);
        const Rect open(10, 10, 204, 920);
        const Rect r = DrawerGrowth::frame(rest, open, 0.5, RectSide::minX, 0);
        QCOMPARE(r.minX(), 10.0);
        QVERIFY(test::near(r.width(), DrawerGrowth::length(4, 204, DrawerGrowth::perceived(0.5))));
        QVERIFY(test::near(r.height(), DrawerGrowth::length(48, 920, DrawerGrowth::perceived(0.5))));
        QVERIFY(test::near(r.midY(), mix(rest.midY(), open.midY(), 0.5)));

        const Rect right =
            DrawerGrowth::frame(Rect(1498, 451, 4, 48), Rect(1298, 10, 204, 920), 0.5, RectSide::maxX, 0.1);
        QCOMPARE(right.maxX(), 1502.0);
        const Rect bottom =
            DrawerGrowth::frame(Rect(732, 10, 48, 4), Rect(316, 10, 880, 360), 0.5, RectSide::minY, 0);
        QCOMPARE(bottom.minY(), 10.0);
        QVERIFY(test::near(bottom.midX(), 756));
    }

    void extrapolates()
    {
        const Rect rest(732, 10, 48, 4);
        const Rect open(316, 50, 880, 360);
        const Rect over = DrawerGrowth::frame(rest, open, 1.1, RectSide::minY, 0.1);
        QVERIFY(over.width() > open.width());
        QVERIFY(over.height() > open.height());
        QVERIFY(over.minY() > open.minY());  // the edge side moves past the open rectangle's too
        // Far below zero the size would turn negative and is cut to 0.
        const Rect under = DrawerGrowth::frame(Rect(0, 0, 0, 0), Rect(0, 0, 100, 100), -1, RectSide::minY, 0);
        QCOMPARE(under.width(), 0.0);
        QCOMPARE(under.height(), 0.0);
    }

    void reveal()
    {
        QCOMPARE(DrawerGrowth::reveal(0.6475), 0.0);
        QCOMPARE(DrawerGrowth::reveal(0.5), 0.0);
        QVERIFY(std::abs(DrawerGrowth::reveal(0.8) - 0.4944) < 1e-4);
        QCOMPARE(DrawerGrowth::reveal(0.96), 1.0);
        QCOMPARE(DrawerGrowth::reveal(0.6475 + 0.3084375), 1.0);
    }

    void proportional()
    {
        QCOMPARE(DrawerGrowth::proportional(24, 19, 38), 12.0);
        QCOMPARE(DrawerGrowth::proportional(24, 50, 38), 24.0);
        QCOMPARE(DrawerGrowth::proportional(24, -5, 38), 0.0);
        QCOMPARE(DrawerGrowth::proportional(24, 5, 0), 24.0);
        QCOMPARE(DrawerGrowth::proportional(24, 5, -3), 24.0);
    }
};

VIREKO_TEST(DrawerGrowthTest)
#include "DrawerGrowthTest.moc"
