// What the drawer draws and where: the virtual notch hidden until a count shows, the pill's line, the open
// drawer's black shape, the count text, content taking clicks only once revealed, the peek pile's forms.
#include "app/canvas/AnimationScope.h"
#include "app/drawer/PeekPile.h"
#include "core/motion/Motion.h"
#include "core/motion/SystemSettings.h"
#include "tests/app/drawer/ShelfHarness.h"
#include "tests/support/TestRegistry.h"

#include <QPainter>
#include <QtTest>

using namespace vireko;
using vireko::test::ShelfHarness;

namespace {

// The bounding box of the white pixels at least `alpha` opaque.
QRect whiteBox(const QImage& image, int alpha = 200)
{
    // Starts empty, and uniting with an empty rectangle gives the other one, so the first hit sets
    // the box. An image without white gives back an empty box, which the sinking test uses to
    // check that nothing is left.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Dividing by alpha undoes premultiplication: half-faded white stored as 128, 128, 128
            // at alpha 128 comes out as 255 and counts as white. The alpha test stands first in
            // the condition, so a is above zero whenever it divides.
            const QRgb p = image.pixel(x, y);
            const int a = qAlpha(p);
            if (a > alpha && qRed(p) * 255 / a > 200 && qGreen(p) * 255 / a > 200 && qBlue(p) * 255 / a > 200)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

bool opaqueBlack(QRgb p)
{
    // An exact match, so an antialiased edge pixel fails; callers pick points well inside a shape.
    return qAlpha(p) == 255 && qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) == 0;
}

// Serves as the drawer's content and counts the presses that reach it. Returning true tells the
// canvas that the press was taken.
class Tally : public Node {
public:
    bool pressed(const PointerEvent&) override
    {
        ++presses;
        return true;
    }
    int presses = 0;
};

}  // namespace

// Layout rectangles pass through h.local() before they are compared with pixels of the rendered
// image. Most animated checks step the harness's clock, so they depend on no real time.
class DrawerDrawingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void virtualNotchShowsOnlyItsLineUntilACountShows()
    {
        ShelfHarness h(DrawerFixture::hoverNotch());
        h.view->apply(DrawerFixture::closed(h.layout, 0, ArrivalSignal::count));
        const QRectF notch = h.local(h.layout.collapsedRect());
        QImage image = h.render();
        // The centre of the closed notch, well below the line at the top edge. It tells the hidden
        // shape, alpha 0, from the black one.
        const QPoint inside(int(notch.center().x()), int(notch.center().y()));
        QCOMPARE(qAlpha(image.pixel(inside)), 0);
        // Only the 160 × 3 line at the top edge.
        const QRect line = whiteBox(image);
        QVERIFY2(std::abs(line.width() - 160) <= 1 && line.height() <= 3 && line.top() == 0,
                 qPrintable(QStringLiteral("%1x%2+%3").arg(line.width()).arg(line.height()).arg(line.top())));

        // No time has passed when the next line renders, so the notch is still clear; two seconds
        // later the spring has opened it.
        h.view->apply(DrawerFixture::closed(h.layout, 5, ArrivalSignal::count));
        // The badge's room opens with a spring.
        QCOMPARE(qAlpha(h.render().pixel(inside)), 0);
        h.advance(2);
        image = h.render();
        QVERIFY(opaqueBlack(image.pixel(inside)));
        // The line has given way to the count.
        QVERIFY(whiteBox(image).height() > 3 || whiteBox(image).width() < 100);
    }

    void pillShowsItsLine_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("left") << int(PillSide::left);
        QTest::newRow("bottom") << int(PillSide::bottom);
        QTest::newRow("right") << int(PillSide::right);
    }
    void pillShowsItsLine()
    {
        QFETCH(int, side);
        ShelfHarness h(DrawerFixture::pill(PillSide(side)));
        h.view->apply(DrawerFixture::closed(h.layout));
        const QRect box = whiteBox(h.render());
        const QRectF expected = h.local(*h.layout.pillLineRect());
        // Antialiasing may gain or lose a pixel at the line's ends, hence the tolerance of 1 here
        // and 1.5 for the centre.
        QVERIFY2(std::abs(box.width() - expected.width()) <= 1 && std::abs(box.height() - expected.height()) <= 1,
                 qPrintable(QStringLiteral("%1x%2").arg(box.width()).arg(box.height())));
        QVERIFY(std::abs(box.center().x() - expected.center().x()) <= 1.5);
        QVERIFY(std::abs(box.center().y() - expected.center().y()) <= 1.5);
        // The longer side is held to the exact rounded length, whichever way the line runs.
        QCOMPARE(std::max(box.width(), box.height()) + 0, int(std::lround(std::max(expected.width(), expected.height()))));
    }

    void sinkingStyleSlidesIntoTheEdge_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("slides and fades") << false;
        QTest::newRow("reduce motion: fades only") << true;
    }
    void sinkingStyleSlidesIntoTheEdge()
    {
        QFETCH(bool, reduceMotion);
        FixedSystemSettings settings(reduceMotion, false);
        Motion::setSystemSettings(&settings);
        ShelfHarness h(DrawerFixture::pill(PillSide::bottom));
        ShelfViewInput in = DrawerFixture::closed(h.layout);
        h.view->apply(in);
        // The alpha threshold is lowered to 20 so that the half-faded line is still found later;
        // the first box uses the same value to keep the two comparable.
        const QRect before = whiteBox(h.render(), 20);
        in.styleSunk = true;
        {
            // Ease-in covers little ground at first. At 0.2 of 0.28 seconds the line is therefore
            // still visible and has moved only a few pixels, 2 to 10, down towards the bottom
            // edge. With motion reduced it fades in place.
            AnimationScope scope(Animation::easeIn(0.28));
            h.view->apply(in);
        }
        h.advance(0.2);
        const QRect mid = whiteBox(h.render(), 20);
        QVERIFY(!mid.isEmpty());
        const int moved = mid.top() - before.top();
        if (reduceMotion)
            QCOMPARE(moved, 0);
        else
            QVERIFY2(moved >= 2 && moved <= 10, qPrintable(QString::number(moved)));
        // Brings the total to 0.3 seconds, past the animation's end; even a trace above alpha 2
        // would now count as left over.
        h.advance(0.1);
        QVERIFY(whiteBox(h.render(), 2).isEmpty());
        Motion::setSystemSettings(nullptr);
    }

    void openDrawerIsBlackAtItsRectangle_data()
    {
        QTest::addColumn<int>("style");
        QTest::newRow("notch") << 0;
        QTest::newRow("virtual notch") << 1;
        QTest::newRow("bottom pill") << 2;
        QTest::newRow("left pill") << 3;
    }
    void openDrawerIsBlackAtItsRectangle()
    {
        QFETCH(int, style);
        const DisplayLayout layouts[] = {DrawerFixture::notch(), DrawerFixture::hoverNotch(),
                                         DrawerFixture::pill(PillSide::bottom), DrawerFixture::pill(PillSide::left)};
        ShelfHarness h(layouts[style]);
        // The drawer's own drawing, without content over it.
        ShelfViewInput open = DrawerFixture::open(h.layout);
        open.drawerBuilt = false;
        h.view->apply(open);
        // The size is worked out separately from the layout, so the drawn shape is held against a
        // rectangle the view did not supply.
        const Size base = h.layout.drawerSize(resolve(h.layout.style(), LayoutChoice::rail));
        const QRectF drawer = h.local(h.layout.drawerRect(base, 0));
        const QImage image = h.render();
        // Black inside (clear of the rounded corners), nothing just outside the far edges.
        const QRectF inner = drawer.adjusted(30, 30, -30, -30);
        for (QPointF p : {inner.topLeft(), inner.topRight(), inner.bottomLeft(), inner.bottomRight(), inner.center()})
            QVERIFY(opaqueBlack(image.pixel(p.toPoint())));
        // Checked only where the image reaches past the drawer; a drawer that touches the image's
        // edge has no pixel outside to look at. The same goes for the left side.
        if (drawer.bottom() + 3 < image.height())
            QCOMPARE(qAlpha(image.pixel(QPoint(int(drawer.center().x()), int(drawer.bottom() + 2)))), 0);
        if (drawer.left() > 3) QCOMPARE(qAlpha(image.pixel(QPoint(int(drawer.left() - 3), int(drawer.center().y())))), 0);
        // Together with the clear pixel 2 below, opaque black 2 above pins the lower edge to a few
        // pixels.
        QCOMPARE(qAlpha(image.pixel(QPoint(int(drawer.center().x()), int(drawer.bottom() - 2)))), 255);
    }

    void countAbove99ReadsAs99Plus()
    {
        // Builds a new harness for every count, so nothing carries over and whole images can be
        // compared. 150 and 1000 must come out identical, 99 different.
        auto badge = [](int count) {
            ShelfHarness h(DrawerFixture::notch());
            ShelfViewInput in = DrawerFixture::closed(h.layout, count, ArrivalSignal::count);
            in.countBadgeWidth = Motion::countBadgeWidth(150);  // the same room, so only the text differs
            h.view->apply(in);
            return h.render();
        };
        const QImage many = badge(150);
        QCOMPARE(badge(1000), many);
        QVERIFY(badge(99) != many);
        // With the glow signal nothing is counted.
        ShelfHarness h(DrawerFixture::notch());
        h.view->apply(DrawerFixture::closed(h.layout, 150, ArrivalSignal::glow));
        QVERIFY(h.render() != many);
    }

    void contentTakesClicksOnlyOnceRevealed()
    {
        Tally* content = nullptr;
        DrawerContent::Actions actions;
        // Catches the node as it is handed over. The pointer is held by reference, so it follows
        // if the content asks for another arrangement.
        actions.arrangement = [&](ShelfLayoutKind) {
            auto tally = std::make_unique<Tally>();
            content = tally.get();
            return tally;
        };
        ShelfHarness h(DrawerFixture::notch(), actions);
        ShelfViewInput closed = DrawerFixture::closed(h.layout);
        closed.groupsEmpty = false;
        // Built while still closed, so the content exists before the opening starts and could
        // wrongly take a press from the first frame on.
        closed.drawerBuilt = true;
        h.view->apply(closed);
        QVERIFY(content);
        const Size base = h.layout.drawerSize(ShelfLayoutKind::rail);
        const QPointF middle = h.local(h.layout.drawerRect(base, 0)).center();
        {
            // The opening has to be applied inside the scope; otherwise the drawer would be there
            // at once and no frame would be partly revealed.
            AnimationScope scope(Motion::open(h.layout.style(), Motion::Context{}));
            ShelfViewInput open = closed;
            open.openScreen = DrawerFixture::display;
            h.view->apply(open);
        }
        std::vector<double> reveals;
        int pressesWhileHidden = 0;
        // One second in 60 steps. Each frame is rendered first, then its reveal is read and a
        // press made in the middle of the drawer, so every press is judged by the reveal of its
        // own frame.
        for (int frame = 0; frame < 60; ++frame) {
            h.advance(1.0 / 60);
            h.render();
            const double reveal = h.view->drawer().frameGeometry()->reveal;
            const int before = content->presses;
            h.canvas.pointerPressed(middle);
            // Released straight away, so that no press is still held when the next frame's press
            // arrives.
            h.canvas.pointerReleased(middle);
            if (reveal <= DrawerNode::clickableReveal) pressesWhileHidden += content->presses - before;
            reveals.push_back(reveal);
        }
        QCOMPARE(pressesWhileHidden, 0);
        // Guards against an empty result: the first frame must still be on its way. The last check
        // shows that the content does take presses once revealed.
        QVERIFY(reveals.front() < 0.9);
        QVERIFY(content->presses > 0);
    }

    // At most one card shows behind the front one, even for five items, and only in the fan and
    // the stack. The count form has no card behind and wears a badge from two items on.
    void peekPileForms_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("behind");
        QTest::addColumn<bool>("badge");
        QTest::newRow("count form, one") << int(PeekPileStyle::count) << 1 << 0 << false;
        QTest::newRow("count form, two") << int(PeekPileStyle::count) << 2 << 0 << true;
        QTest::newRow("count form, hundred") << int(PeekPileStyle::count) << 100 << 0 << true;
        QTest::newRow("fan, one") << int(PeekPileStyle::fan) << 1 << 0 << false;
        QTest::newRow("fan, five") << int(PeekPileStyle::fan) << 5 << 1 << false;
        QTest::newRow("stack, none") << int(PeekPileStyle::stack) << 0 << 0 << false;
        QTest::newRow("stack, five") << int(PeekPileStyle::stack) << 5 << 1 << false;
    }
    void peekPileForms()
    {
        QFETCH(int, style);
        QFETCH(int, count);
        QFETCH(int, behind);
        QFETCH(bool, badge);
        PeekPile pile{PeekPileStyle(style), count, DisplayStylePosition::right, QSizeF(132, 99), 1};
        QCOMPARE(pile.behind(), behind);
        QCOMPARE(pile.showsBadge(), badge);
        std::vector<int> asked;
        QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        // The painter's callback is asked once per card, by index. One card behind gives 1, then
        // 0, so the front card is painted last and covers it; with no items at all, index 0 is
        // still asked for.
        pile.paint(p, [&](QPainter&, int i, const QPainterPath&) { asked.push_back(i); });
        // Back to front.
        std::vector<int> expected;
        for (int i = behind; i >= 0; --i) expected.push_back(i);
        QCOMPARE(asked, expected);
    }

    void peekPileTurnsAndShiftsByEdge_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("edge");
        QTest::addColumn<QPointF>("anchor");   // a point the back card's transform keeps in place
        QTest::addColumn<QPointF>("topLeft");  // where the back card's top-left corner goes
        const double w = 132, h = 99;
        // Six degrees. On the 132 × 99 card, the left fan moves the top-left corner by 99 × sin
        // 6°, about 10.3, to the right and by about 0.5 down. The bottom and right fans turn the
        // other way, the right one about its bottom-right corner.
        const double a = 6 * M_PI / 180;
        // Clockwise (y down) about the bottom-leading corner: the top-left corner swings right.
        QTest::newRow("fan left") << int(PeekPileStyle::fan) << int(DisplayStylePosition::left) << QPointF(0, h)
                                  << QPointF(h * std::sin(a), h - h * std::cos(a));
        QTest::newRow("fan bottom") << int(PeekPileStyle::fan) << int(DisplayStylePosition::bottom) << QPointF(0, h)
                                    << QPointF(-h * std::sin(a), h - h * std::cos(a));
        QTest::newRow("fan right") << int(PeekPileStyle::fan) << int(DisplayStylePosition::right) << QPointF(w, h)
                                   << QPointF(w - w * std::cos(a) - h * std::sin(a), h + w * std::sin(a) - h * std::cos(a));
        // The back card is scaled by 0.97 about its centre, which brings the corner in by 1.5
        // percent of each side, 1.98 and 1.485, and is then shifted 8 up and 8 sideways. The
        // corner ends at (-6.02, -6.515) here.
        QTest::newRow("stack right") << int(PeekPileStyle::stack) << int(DisplayStylePosition::right)
                                     << QPointF(w / 2 - 8, h / 2 - 8) << QPointF(w * 0.015 - 8, h * 0.015 - 8);
        QTest::newRow("stack left") << int(PeekPileStyle::stack) << int(DisplayStylePosition::left)
                                    << QPointF(w / 2 + 8, h / 2 - 8) << QPointF(w * 0.015 + 8, h * 0.015 - 8);
    }
    void peekPileTurnsAndShiftsByEdge()
    {
        QFETCH(int, style);
        QFETCH(int, edge);
        QFETCH(QPointF, anchor);
        QFETCH(QPointF, topLeft);
        PeekPile pile{PeekPileStyle(style), 5, DisplayStylePosition(edge), QSizeF(132, 99), 1};
        const QTransform t = pile.cardTransform(1);
        // A fan turns about its anchor, which must map to itself. In the stack rows the anchor is
        // instead where the card's centre, (66, 49.5), lands after the shift.
        const QPointF kept = style == int(PeekPileStyle::stack) ? t.map(QPointF(66, 49.5)) : t.map(anchor);
        QVERIFY2(QLineF(kept, anchor).length() < 1e-9, qPrintable(QStringLiteral("%1,%2").arg(kept.x()).arg(kept.y())));
        const QPointF corner = t.map(QPointF(0, 0));
        QVERIFY2(QLineF(corner, topLeft).length() < 1e-9,
                 qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
        // Card 0 is the front one and stays straight in every form.
        QVERIFY(pile.cardTransform(0).isIdentity());
    }

    void peekPileDecorationScales()
    {
        PeekPile small{PeekPileStyle::stack, 2, DisplayStylePosition::left, QSizeF(66, 50), 0.5};
        QCOMPARE(small.outlineWidth(), 0.75);
        // At scale 0.5 the shift of 8 is halved to 4, while the centre is otherwise unmoved by the
        // card's own scaling.
        QCOMPARE(small.cardTransform(1).map(QPointF(33, 25)), QPointF(33 + 4, 25 - 4));
        PeekPile tiny{PeekPileStyle::fan, 2, DisplayStylePosition::left, QSizeF(66, 50), 0.1};
        // The outline at scale 0.1 is as wide as at 0.5, so it stops thinning out for small piles.
        QCOMPARE(tiny.outlineWidth(), 0.75);
        QCOMPARE(tiny.outlineOpacity(0), 0.8);
        // The back card's outline is fainter than the front's 0.8, and fainter in the fan than in
        // the stack.
        QCOMPARE(tiny.outlineOpacity(1), 0.4);
        QCOMPARE(small.outlineOpacity(1), 0.6);
    }
};

VIREKO_TEST(DrawerDrawingTest)
#include "DrawerDrawingTest.moc"
