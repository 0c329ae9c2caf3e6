// Tips over cut-off labels: the fit of a label, the center's timing on a manual clock (first tip after the
// rest, moves pushing it back, the smallest label winning, a dismiss holding until the pointer leaves, the
// reset) and the layer's bubble.
#include "app/canvas/Canvas.h"
#include "app/canvas/ShelfStyle.h"
#include "app/drawer/ShelfTips.h"
#include "app/drawer/ShelfView.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/views/ManualTimeline.h"

#include <QtTest>

using namespace vireko;

namespace {

constexpr std::uint32_t display = 3;

// A canvas with a shelf host holding labels with anchors, and a tip center that may show on `display`.
struct Tips {
    Tips() : canvas(time), center(time)
    {
        canvas.resize(600, 300);
        host = &canvas.root().add<ShelfDisplayNode>(display);
        host->setFrame(QRectF(0, 0, 600, 300));
        host->tips = &center;
        center.canShow = [](std::uint32_t d) { return d == display; };
        center.onChange = [this] { ++changes; };
    }
    TipAnchor& anchor(const QRectF& frame, const QString& title, std::vector<std::shared_ptr<TipFit>> fits = {})
    {
        auto& a = host->add<TipAnchor>();
        a.setFrame(frame);
        a.configure({title, std::nullopt, ShelfStyle::captionFont()}, std::move(fits), QPointF(4, 2),
                    TipPlacement::Edge::top, true, shelfTips(*host));
        return a;
    }
    void rest(double seconds)
    {
        time.advance(seconds);
    }
    QString shownTitle() const { return center.shown() ? center.shown()->tip.title : QString(); }

    ManualTimeline time{50};
    Canvas canvas;
    TipCenter center;
    ShelfDisplayNode* host = nullptr;
    int changes = 0;
};

}  // namespace

class ShelfTipsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fitMeasuresLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("cut");
        const QString word = QStringLiteral("screenshot");
        QTest::newRow("fits on one line") << word << 1 << false;
        QTest::newRow("one line that would wrap") << word + u' ' + word << 1 << true;
        QTest::newRow("two lines shown, two needed") << word + u' ' + word << 2 << false;
        QTest::newRow("two lines shown, three needed") << word + u' ' + word + u' ' + word << 2 << true;
    }
    void fitMeasuresLines()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(bool, cut);
        const QFont font = ShelfStyle::captionFont();
        // Wide enough for one word and a bit, not for two.
        const double width = QFontMetricsF(font).horizontalAdvance(QStringLiteral("screenshot")) + 10;
        TipFit fit;
        fit.measure(text, font, width, lines);
        QCOMPARE(fit.cut, cut);
    }

    void anchorsWantTipsWhenCutAndEnabled()
    {
        Tips t;
        auto fit = std::make_shared<TipFit>();
        auto& a = t.anchor(QRectF(10, 10, 100, 14), QStringLiteral("a"), {fit});
        QVERIFY(!a.wantsTip());
        fit->cut = true;
        QVERIFY(a.wantsTip());
        a.configure(a.tip(), {fit}, QPointF(), TipPlacement::Edge::top, false, &t.center);
        QVERIFY(!a.wantsTip());
        auto& plain = t.anchor(QRectF(10, 40, 100, 14), QStringLiteral("b"));
        QVERIFY(plain.wantsTip());
        // Never in the pointer's way.
        QCOMPARE(t.canvas.nodeAt(QPointF(20, 45)), static_cast<Node*>(t.host));
        // The text origin from either edge.
        QCOMPARE(*plain.textOrigin(), QPointF(14, 42));
        plain.configure(plain.tip(), {}, QPointF(6, 4), TipPlacement::Edge::bottom, true, &t.center);
        QCOMPARE(*plain.textOrigin(), QPointF(16, 50));
    }

    void firstTipAfterTheRestAndMovesPushItBack()
    {
        Tips t;
        t.anchor(QRectF(10, 10, 100, 14), QStringLiteral("Session title"));
        t.center.pointerMoved(QPointF(20, 15), true);
        t.rest(0.3);
        t.center.pointerMoved(QPointF(21, 15), true);  // still on it: the wait starts again
        t.rest(0.45);
        QVERIFY(!t.center.shown());
        t.rest(0.06);
        QCOMPARE(t.shownTitle(), QStringLiteral("Session title"));
        QCOMPARE(t.center.shown()->display, display);
        QCOMPARE(t.center.shown()->textOrigin, QPointF(14, 12));
        QCOMPARE(t.changes, 1);
        // Moving within the label keeps it; leaving hides it.
        t.center.pointerMoved(QPointF(60, 15), true);
        QVERIFY(t.center.shown());
        t.center.pointerMoved(QPointF(300, 200), true);
        QVERIFY(!t.center.shown());
    }

    void noTipUntilItMayShow()
    {
        Tips t;
        t.center.canShow = [](std::uint32_t) { return false; };
        t.anchor(QRectF(10, 10, 100, 14), QStringLiteral("x"));
        t.center.pointerMoved(QPointF(20, 15), true);
        t.rest(2);
        QVERIFY(!t.center.shown());
        // Outside the open drawer no check is even armed.
        Tips u;
        u.anchor(QRectF(10, 10, 100, 14), QStringLiteral("x"));
        u.center.pointerMoved(QPointF(20, 15), false);
        QVERIFY(!u.center.isRestCheckPending());
    }

    void smallestLabelWinsAndWarmTipsComeQuickly()
    {
        Tips t;
        t.anchor(QRectF(0, 0, 200, 100), QStringLiteral("card"));
        t.anchor(QRectF(10, 80, 120, 14), QStringLiteral("caption"));
        t.anchor(QRectF(300, 80, 120, 14), QStringLiteral("neighbour"));
        t.center.pointerMoved(QPointF(20, 85), true);
        t.rest(0.5);
        QCOMPARE(t.shownTitle(), QStringLiteral("caption"));
        // Onto the neighbour within the warm time: its tip after the quick delay.
        t.center.pointerMoved(QPointF(310, 85), true);
        QVERIFY(!t.center.shown());
        t.rest(0.25);
        QCOMPARE(t.shownTitle(), QStringLiteral("neighbour"));
    }

    void dismissHoldsUntilThePointerLeaves()
    {
        Tips t;
        t.anchor(QRectF(10, 10, 100, 14), QStringLiteral("held"));
        t.center.pointerMoved(QPointF(20, 15), true);
        t.rest(0.5);
        QVERIFY(t.center.shown());
        t.center.dismiss();
        QVERIFY(!t.center.shown());
        t.center.pointerMoved(QPointF(22, 15), true);
        t.rest(5);
        QVERIFY(!t.center.shown());
        // Off the label and back: it comes again.
        t.center.pointerMoved(QPointF(300, 200), true);
        t.center.pointerMoved(QPointF(20, 15), true);
        t.rest(1);
        QVERIFY(t.center.shown());

        // A scroll while resting on a label whose tip is still to come keeps it away.
        Tips u;
        u.anchor(QRectF(10, 10, 100, 14), QStringLiteral("waiting"));
        u.center.pointerMoved(QPointF(20, 15), true);
        u.rest(0.2);
        u.center.dismiss();
        u.rest(2);
        QVERIFY(!u.center.shown());
    }

    void resetHidesAndDropsWarmth()
    {
        Tips t;
        t.anchor(QRectF(10, 10, 100, 14), QStringLiteral("a"));
        t.center.pointerMoved(QPointF(20, 15), true);
        t.rest(0.5);
        QVERIFY(t.center.shown());
        t.center.reset();
        QVERIFY(!t.center.shown());
        t.center.pointerMoved(QPointF(21, 15), true);
        t.rest(0.3);
        QVERIFY(!t.center.shown());  // the full delay again, not the quick one
        t.rest(0.21);
        QVERIFY(t.center.shown());
        // An anchor leaving while its tip is up takes the tip along.
        t.host->take(*t.host->children().front());
        QVERIFY(!t.center.shown());
    }

    void layerDrawsOnlyItsDisplaysBubble()
    {
        Tips t;
        t.anchor(QRectF(40, 200, 100, 14),
                 QStringLiteral("a long session title that goes on and on well past the width of any bubble we draw"));
        auto& layer = t.canvas.root().add<TipLayer>(t.canvas.driver(), t.center, display);
        auto& other = t.canvas.root().add<TipLayer>(t.canvas.driver(), t.center, display + 1);
        for (TipLayer* l : {&layer, &other}) {
            l->setFrame(QRectF(0, 0, 600, 300));
            l->setArea(QRectF(8, 8, 584, 284), QRectF(200, 0, 200, 32));
        }
        t.center.pointerMoved(QPointF(50, 205), true);
        t.rest(0.5);
        QVERIFY(layer.bubbleFrame());
        QVERIFY(!other.bubbleFrame());
        const QRectF bubble = *layer.bubbleFrame();
        QVERIFY(bubble.width() <= 260);
        // The title's text lies over the label's text: the bubble starts one padding before it.
        QCOMPARE(bubble.left(), 44.0 - 9);
        QCOMPARE(bubble.top(), 202.0 - 6);
        QVERIFY(bubble.height() > 30);  // wrapped
        // It fades in, and takes no pointer.
        QVERIFY(t.canvas.driver().isRunning());
        QCOMPARE(t.canvas.nodeAt(QPointF(50, 205)), static_cast<Node*>(t.host));
    }

    // A label that moves under a shown tip takes its bubble along at the next step of the pointer.
    void theBubbleFollowsItsLabel()
    {
        Tips t;
        TipAnchor& a = t.anchor(QRectF(40, 200, 100, 14), QStringLiteral("a title far too long for its label here"));
        auto& layer = t.canvas.root().add<TipLayer>(t.canvas.driver(), t.center, display);
        layer.setFrame(QRectF(0, 0, 600, 300));
        layer.setArea(QRectF(8, 8, 584, 284), std::nullopt);
        t.center.pointerMoved(QPointF(50, 205), true);
        t.rest(0.5);
        QVERIFY(layer.bubbleFrame());
        QCOMPARE(layer.bubbleFrame()->topLeft(), QPointF(44 - 9, 202 - 6));
        a.setFrame(QRectF(40, 150, 100, 14));
        t.center.pointerMoved(QPointF(50, 155), true);
        QVERIFY(layer.bubbleFrame());
        QCOMPARE(layer.bubbleFrame()->topLeft(), QPointF(44 - 9, 152 - 6));
    }
};

VIREKO_TEST(ShelfTipsTest)
#include "ShelfTipsTest.moc"
