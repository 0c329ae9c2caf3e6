// The notch outline per edge, its limits and interpolation, and the edge placement functions.
#include "core/display/NotchShape.h"
#include "tests/core/display/GeometryCompare.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;

namespace {

// The points the pen passes through, one per element (a close adds none).
std::vector<Point> ends(const ShapePath& path)
{
    std::vector<Point> points;
    for (const PathElement& e : path.elements())
        if (e.kind != PathElement::Kind::close) points.push_back(e.end());
    return points;
}

bool sameEnds(const std::vector<Point>& actual, const std::vector<Point>& expected)
{
    if (actual.size() != expected.size()) return false;
    for (size_t i = 0; i < actual.size(); ++i)
        if (!test::near(actual[i], expected[i])) {
            qWarning("point %zu: (%g, %g) instead of (%g, %g)", i, actual[i].x, actual[i].y, expected[i].x,
                     expected[i].y);
            return false;
        }
    return true;
}

}  // namespace

class NotchShapeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void topOutline()
    {
        const ShapePath path = NotchShape{NotchShape::Edge::top, 14, 7}.path(Rect(0, 0, 200, 32));
        QVERIFY(sameEnds(ends(path),
                         {{-7, 0}, {0, 7}, {0, 18}, {14, 32}, {186, 32}, {200, 18}, {200, 7}, {207, 0}}));
        const auto& e = path.elements();
        QCOMPARE(e.size(), size_t(9));
        QCOMPARE(e[1].kind, PathElement::Kind::quad);
        QCOMPARE(e[1].control, (Point{0, 0}));
        QCOMPARE(e[7].control, (Point{200, 0}));
        QCOMPARE(e[3].kind, PathElement::Kind::arc);
        QCOMPARE(e[3].center, (Point{14, 18}));
        QCOMPARE(e[3].radius, 14.0);
        // Each corner arc starts where the line before it ends and turns the short way round the corner.
        QVERIFY(test::near(e[3].arcPoint(e[3].startAngle), e[2].to));
        QVERIFY(test::near(e[3].arcPoint(e[3].startAngle + e[3].sweep / 2),
                           {14 - 14 * M_SQRT1_2, 18 + 14 * M_SQRT1_2}));
        QVERIFY(test::near(e[5].arcPoint(e[5].startAngle), e[4].to));
        QCOMPARE(e[8].kind, PathElement::Kind::close);
    }

    void radiusLimits()
    {
        // Above half the height: a fully rounded end.
        const ShapePath tall = NotchShape::outline(Rect(0, 0, 200, 32), 40, 7);
        QCOMPARE(tall.elements()[3].radius, 16.0);
        // Above half the width.
        const ShapePath thin = NotchShape::outline(Rect(0, 0, 20, 100), 40, 7);
        QCOMPARE(thin.elements()[3].radius, 10.0);
        // Without flare the flares collapse onto the rectangle's top corners.
        const ShapePath flat = NotchShape::outline(Rect(0, 0, 200, 32), 14, 0);
        const auto points = ends(flat);
        QCOMPARE(points.front(), (Point{0, 0}));
        QCOMPARE(points[1], (Point{0, 0}));
        QCOMPARE(points.back(), (Point{200, 0}));
    }

    void otherEdges()
    {
        const Rect r(10, 20, 32, 200);
        const ShapePath left = NotchShape{NotchShape::Edge::left, 14, 7}.path(r);
        // Flares on the left side reaching 7 above and below, rounded corners on the right side.
        QVERIFY(
            sameEnds(ends(left),
                     {{10, 13}, {17, 20}, {28, 20}, {42, 34}, {42, 206}, {28, 220}, {17, 220}, {10, 227}}));
        const ShapePath right = NotchShape{NotchShape::Edge::right, 14, 7}.path(r);
        QVERIFY(
            sameEnds(ends(right),
                     {{42, 13}, {35, 20}, {24, 20}, {10, 34}, {10, 206}, {24, 220}, {35, 220}, {42, 227}}));
        const Rect wide(0, 100, 200, 32);
        const ShapePath bottom = NotchShape{NotchShape::Edge::bottom, 14, 7}.path(wide);
        QVERIFY(sameEnds(
            ends(bottom),
            {{-7, 132}, {0, 125}, {0, 114}, {14, 100}, {186, 100}, {200, 114}, {200, 125}, {207, 132}}));
        // Every point of the turned arcs is the turned point of the top outline's arcs.
        const ShapePath upright = NotchShape::outline(Rect(0, 0, 200, 32), 14, 7);
        const std::pair<ShapePath, AffineTransform> turned[] = {
            {left, {0, 1, 1, 0, 10, 20}}, {right, {0, 1, -1, 0, 42, 20}}, {bottom, {1, 0, 0, -1, 0, 132}}};
        for (const auto& [path, t] : turned)
            for (size_t i : {size_t(3), size_t(5)}) {
                const PathElement& a = path.elements()[i];
                const PathElement& b = upright.elements()[i];
                for (double f : {0.0, 0.3, 0.5, 1.0})
                    QVERIFY(test::near(a.arcPoint(a.startAngle + a.sweep * f),
                                       t.apply(b.arcPoint(b.startAngle + b.sweep * f))));
            }
        QCOMPARE(NotchShape::edgeFor(DisplayStylePosition::left), NotchShape::Edge::left);
        QCOMPARE(NotchShape::edgeFor(DisplayStylePosition::bottom), NotchShape::Edge::bottom);
    }

    void interpolation()
    {
        const NotchShape rest{NotchShape::Edge::top, 14, 7};
        const NotchShape open{NotchShape::Edge::top, 24, 12};
        QCOMPARE(NotchShape::mix(rest, open, 0.5), (NotchShape{NotchShape::Edge::top, 19, 9.5}));
        QCOMPARE(NotchShape::mix(rest, NotchShape{NotchShape::Edge::left, 24, 12}, 0.1).edge,
                 NotchShape::Edge::left);
    }

    void placement()
    {
        QCOMPARE(EdgePlacement::slide(Rect(0, 0, 100, 50), DisplayStylePosition::top, 0.5),
                 Rect(0, -25, 100, 50));
        QCOMPARE(EdgePlacement::slide(Rect(0, 0, 100, 50), DisplayStylePosition::top, 0),
                 Rect(0, 0, 100, 50));
        QCOMPARE(EdgePlacement::slide(Rect(0, 0, 100, 50), DisplayStylePosition::left, 1),
                 Rect(-100, 0, 100, 50));
        QCOMPARE(EdgePlacement::slide(Rect(0, 0, 100, 50), DisplayStylePosition::right, 0.5),
                 Rect(50, 0, 100, 50));
        QCOMPARE(EdgePlacement::slide(Rect(0, 0, 100, 50), DisplayStylePosition::bottom, 0.5),
                 Rect(0, 25, 100, 50));

        const Rect c(0, 0, 132, 99);
        QCOMPARE(EdgePlacement::pinned({48, 4}, DisplayStylePosition::left, c), Rect(0, 25.5, 4, 48));
        QCOMPARE(EdgePlacement::pinned({48, 4}, DisplayStylePosition::bottom, c), Rect(42, 95, 48, 4));
        QCOMPARE(EdgePlacement::pinned({48, 4}, DisplayStylePosition::top, c), Rect(42, 0, 48, 4));
        QCOMPARE(EdgePlacement::pinned({48, 4}, DisplayStylePosition::right, c), Rect(128, 25.5, 4, 48));

        QCOMPARE(EdgePlacement::anchor(DisplayStylePosition::left), (Point{0, 0.5}));
        QCOMPARE(EdgePlacement::anchor(DisplayStylePosition::bottom), (Point{0.5, 1}));
        QCOMPARE(EdgePlacement::alignment(DisplayStylePosition::top), Qt::AlignTop | Qt::AlignHCenter);
        QCOMPARE(EdgePlacement::alignment(DisplayStylePosition::right), Qt::AlignTrailing | Qt::AlignVCenter);
    }

    void pillShapes()
    {
        QCOMPARE(EdgePlacement::pillShape(DisplayStylePosition::bottom, 10),
                 (RoundedRectShape{10, 10, 0, 0, true}));
        QCOMPARE(EdgePlacement::pillShape(DisplayStylePosition::left, 10),
                 (RoundedRectShape{0, 10, 10, 0, true}));
        QCOMPARE(EdgePlacement::pillShape(DisplayStylePosition::right, 10),
                 (RoundedRectShape{10, 0, 0, 10, true}));
        QCOMPARE(EdgePlacement::pillShape(DisplayStylePosition::top, 10),
                 (RoundedRectShape{0, 0, 10, 10, true}));

        const ShapePath bottomPill =
            EdgePlacement::pillShape(DisplayStylePosition::bottom, 10).path(Rect(0, 0, 132, 99));
        QVERIFY(sameEnds(
            ends(bottomPill),
            {{10, 0}, {122, 0}, {132, 10}, {132, 99}, {132, 99}, {0, 99}, {0, 99}, {0, 10}, {10, 0}}));
        // A radius larger than half the shorter side is limited to it.
        const ShapePath round = RoundedRectShape::uniform(30).path(Rect(0, 0, 100, 40));
        QCOMPARE(round.elements()[2].radius, 20.0);
    }
};

VIREKO_TEST(NotchShapeTest)
#include "NotchShapeTest.moc"
