// The canvas: frames only while something moves, animation scopes, staged tasks, hit testing, hover, presses,
// wheel, antialiased clips, ghosts and the accessible children.
#include "app/canvas/Animated.h"
#include "app/canvas/AnimationScope.h"
#include "app/canvas/Canvas.h"
#include "app/canvas/PaintThreads.h"
#include "app/canvas/StagedTask.h"
#include "core/motion/Motion.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/views/ManualTimeline.h"

#include <QAccessible>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QThreadPool>
#include <QtTest>
#include <algorithm>

using namespace vireko;

namespace {

// A node that fills itself and writes down what reaches it.
class Probe : public Node {
public:
    explicit Probe(QColor color = Qt::red, bool takes = true) : color_(color), takes_(takes) {}
    void paint(QPainter& p) override
    {
        ++paints;
        p.fillRect(bounds(), color_);
    }
    void setColor(QColor c)
    {
        color_ = c;
        update();
    }
    int paints = 0;
    bool pressed(const PointerEvent& e) override
    {
        presses.push_back(e.position);
        return takes_;
    }
    void moved(const PointerEvent& e) override { moves.push_back(e.position); }
    void released(const PointerEvent& e) override { releases.push_back(e.position); }
    void hoverChanged(bool inside) override { hover.push_back(inside); }
    bool wheel(const WheelEvent& e) override
    {
        wheels.push_back(e.angleDelta.y());
        return takes_;
    }
    std::vector<QPointF> presses, moves, releases;
    std::vector<bool> hover;
    std::vector<int> wheels;

private:
    QColor color_;
    bool takes_;
};

// A node that places its child in layout(), as drawer nodes do before every paint, with the same values.
class Placer : public Probe {
public:
    void layout() override
    {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, 80, 40), 10, 10);
        child->setFrame(QRectF(10, 10, 80, 40));
        child->setClip(clip);
        child->setOpacity(0.5);
        child->setTransform(QTransform::fromScale(1.0, 1.0));
        child->setVisible(true);
    }
    Probe* child = nullptr;
};

// A clipped node that fades the right end of what it holds by erasing it, as a scroller fades toward more
// content; the fade is left out of what may be painted straight onto the device.
class Fader : public Node {
public:
    void paintOver(QPainter& p) override
    {
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        QLinearGradient g(bounds().right() - fade, 0, bounds().right(), 0);
        g.setColorAt(0, QColor(0, 0, 0, 0));
        g.setColorAt(1, QColor(0, 0, 0, 255));
        p.fillRect(QRectF(bounds().right() - fade, 0, fade, bounds().height()), g);
        p.restore();
    }
    QRectF directArea(const QRectF& inside) const override
    {
        QRectF r = inside;
        r.setRight(std::min(r.right(), bounds().right() - fade));
        return r;
    }
    static constexpr double fade = 12;
};

// The largest difference of any channel between two pictures of one size.
int largestDifference(const QImage& a, const QImage& b)
{
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return most;
}

}  // namespace

class CanvasTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void framesRunOnlyWhileSomethingMoves()
    {
        ManualTimeline time;
        Canvas canvas(time);
        Animated value(canvas.driver(), 0);
        QVERIFY(!canvas.driver().isRunning());
        value.set(1);  // outside any scope: a jump, no frames
        QCOMPARE(value.value(), 1.0);
        QVERIFY(!canvas.driver().isRunning());
        {
            AnimationScope scope(Animation::easeOut(0.3));
            value.set(0);
        }
        QVERIFY(canvas.driver().isRunning());
        time.advance(0.15);
        canvas.driver().tick();
        QVERIFY(canvas.driver().isRunning());
        QVERIFY(value.value() > 0 && value.value() < 1);
        time.advance(0.2);
        canvas.driver().tick();
        QVERIFY(!canvas.driver().isRunning());
        QCOMPARE(value.value(), 0.0);
    }

    void layoutThatChangesNothingAsksForNoPaint()
    {
        ManualTimeline time;
        Canvas canvas(time);
        canvas.resize(200, 100);
        auto& placer = canvas.root().add<Placer>();
        placer.setFrame(QRectF(0, 0, 200, 100));
        placer.child = &placer.add<Probe>(Qt::red);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        QTRY_VERIFY(placer.paints > 0);
        QTest::qWait(50);  // the window system's own first exposures
        // At rest the canvas paints no more: a repeated layout with equal values is no change.
        const int paints = placer.paints;
        QTest::qWait(150);
        QCOMPARE(placer.paints, paints);
    }

    void innermostScopeCountsAndNoneJumps()
    {
        ManualTimeline time;
        Canvas canvas(time);
        Animated value(canvas.driver(), 0);
        {
            AnimationScope outer(Animation::easeOut(1));
            AnimationScope inner(Animation::none());
            value.set(5);
            QCOMPARE(value.value(), 5.0);
        }
        QVERIFY(!AnimationScope::current());
        {
            AnimationScope outer(Animation::none());
            AnimationScope inner(Animation::makeSpring(0.4, 1));
            value.set(0);
        }
        QVERIFY(value.isMoving());
        // Retargeting a spring keeps its velocity instead of starting from rest.
        time.advance(0.1);
        const double speed = value.velocity();
        QVERIFY(speed < 0);
        {
            AnimationScope scope(Animation::makeSpring(0.4, 1));
            value.set(10);
        }
        QCOMPARE(value.velocity(), speed);
        // The same target again keeps the running motion.
        time.advance(0.05);
        const double before = value.value();
        value.set(10);
        QCOMPARE(value.value(), before);
        QVERIFY(value.isMoving());
    }

    void stagedTaskRunsStepsAndCancelsAtOnce()
    {
        ManualTimeline time;
        StagedTask task(time);
        std::vector<QString> log;
        auto note = [&](const char* s) { return [&log, s] { log.push_back(QString::fromLatin1(s)); }; };
        task.start({{note("a"), 0.5}, {note("b"), 0.25}, {note("c"), 0}}, note("done"), note("cancelled"));
        QCOMPARE(log, (std::vector<QString>{QStringLiteral("a")}));
        time.advance(0.49);
        QCOMPARE(log.size(), std::size_t(1));
        time.advance(0.01);
        QCOMPARE(log.back(), QStringLiteral("b"));
        time.advance(0.25);
        QCOMPARE(log, (std::vector<QString>{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                            QStringLiteral("done")}));
        QVERIFY(!task.isRunning());

        log.clear();
        task.start({{note("a"), 1}, {note("b"), 0}}, note("done"), note("cancelled"));
        time.advance(0.4);
        task.cancel();
        QCOMPARE(log.back(), QStringLiteral("cancelled"));
        QCOMPARE(time.pending(), 0);
        time.advance(2);
        QCOMPARE(log, (std::vector<QString>{QStringLiteral("a"), QStringLiteral("cancelled")}));

        // Starting again cancels the run in progress; an action may cancel its own run.
        log.clear();
        task.start({{note("a"), 1}}, note("done"), note("first cancelled"));
        task.start({{[&] { task.cancel(); }, 1}, {note("never"), 0}}, note("done"), note("second cancelled"));
        time.advance(3);
        QCOMPARE(log, (std::vector<QString>{QStringLiteral("a"), QStringLiteral("first cancelled"),
                                            QStringLiteral("second cancelled")}));
    }

    void pointerGoesToTheTopmostNodeThatTakesIt()
    {
        ManualTimeline time;
        Canvas canvas(time);
        canvas.resize(200, 100);
        auto& back = canvas.root().add<Probe>(Qt::blue);
        back.setFrame(QRectF(0, 0, 200, 100));
        auto& front = back.add<Probe>(Qt::red, false);  // declines presses
        front.setFrame(QRectF(50, 20, 40, 40));
        auto& glass = back.add<Probe>(Qt::green);
        glass.setFrame(QRectF(50, 20, 40, 40));
        glass.setAcceptsPointer(false);

        canvas.pointerPressed(QPointF(60, 30));
        // The front node saw the press in its own coordinates, declined it, and its parent took it.
        QCOMPARE(front.presses, (std::vector<QPointF>{QPointF(10, 10)}));
        QCOMPARE(back.presses, (std::vector<QPointF>{QPointF(60, 30)}));
        QVERIFY(glass.presses.empty());
        QCOMPARE(canvas.grabber(), &back);
        canvas.pointerMoved(QPointF(150, 90));
        canvas.pointerReleased(QPointF(150, 90));
        QCOMPARE(back.moves.size(), std::size_t(1));
        QCOMPARE(back.releases, (std::vector<QPointF>{QPointF(150, 90)}));
        QCOMPARE(canvas.grabber(), nullptr);

        // Hover: entering the front node keeps its ancestors hovered; leaving tells only it.
        front.hover.clear();
        back.hover.clear();
        canvas.pointerMoved(QPointF(60, 30));
        canvas.pointerMoved(QPointF(10, 10));
        QCOMPARE(front.hover, (std::vector<bool>{true, false}));
        QVERIFY(back.hover.empty());
        canvas.pointerLeft();
        QCOMPARE(back.hover, (std::vector<bool>{false}));

        // Wheel bubbles until a node uses it.
        QVERIFY(canvas.wheelAt(QPointF(60, 30), {}, QPoint(0, 120)));
        QCOMPARE(front.wheels, (std::vector<int>{120}));
        QCOMPARE(back.wheels, (std::vector<int>{120}));
    }

    void transformsAndClipsCountForHits()
    {
        ManualTimeline time;
        Canvas canvas(time);
        canvas.resize(200, 200);
        auto& node = canvas.root().add<Probe>();
        node.setFrame(QRectF(100, 100, 50, 50));
        node.setTransform(QTransform::fromScale(2, 2));
        QCOMPARE(canvas.nodeAt(QPointF(190, 190)), &node);
        QCOMPARE(canvas.nodeAt(QPointF(99, 99)), &canvas.root());
        QPainterPath circle;
        circle.addEllipse(QRectF(0, 0, 50, 50));
        node.setClip(circle);
        // The corner of the square lies outside the circle.
        QCOMPARE(canvas.nodeAt(QPointF(102, 102)), &canvas.root());
        QCOMPARE(canvas.nodeAt(QPointF(150, 150)), &node);
    }

    void clipsAreAntialiasedAndGroupsFadeAsOne()
    {
        ManualTimeline time;
        Canvas canvas(time);
        canvas.resize(100, 100);
        auto& node = canvas.root().add<Probe>(Qt::red);
        node.setFrame(QRectF(0, 0, 100, 100));
        QPainterPath circle;
        circle.addEllipse(QRectF(10, 10, 80, 80));
        node.setClip(circle);
        const QImage image = canvas.render(1);
        QCOMPARE(qAlpha(image.pixel(50, 50)), 255);
        QCOMPARE(qAlpha(image.pixel(5, 5)), 0);
        // Along the circle's edge some pixels are partly covered.
        int partial = 0;
        for (int x = 0; x < 100; ++x) {
            const int a = qAlpha(image.pixel(x, 20));
            if (a > 0 && a < 255) ++partial;
        }
        QVERIFY(partial >= 2);

        // Two overlapping opaque children of a half-transparent group show as one layer at half alpha.
        node.clearClip();
        node.setOpacity(0.5);
        node.setGroupOpacity(true);
        auto& child = node.add<Probe>(Qt::blue);
        child.setFrame(QRectF(0, 0, 50, 50));
        const QImage grouped = canvas.render(1);
        QVERIFY(std::abs(qAlpha(grouped.pixel(25, 25)) - 128) <= 1);
        QCOMPARE(qRed(grouped.pixel(25, 25)), 0);
    }

    // At full opacity a clipped node paints the part its clip wholly covers straight onto the device and
    // only the bands around it through its layer; the picture is the one its layer alone gives (checked
    // against a barely transparent node, which goes through the layer whole), as the node moves, as its
    // clip changes, and with a child that erases part of its content.
    void aClippedNodeLooksTheSameWithItsCorePaintedDirectly()
    {
        ManualTimeline time;
        Canvas canvas(time);
        canvas.resize(160, 120);
        auto& ground = canvas.root().add<Probe>(QColor(40, 60, 80, 200));
        ground.setFrame(QRectF(0, 0, 160, 120));
        auto& clipped = canvas.root().add<Fader>();
        auto& across = clipped.add<Probe>(QColor(255, 0, 0, 180));
        auto& inside = clipped.add<Probe>(QColor(0, 0, 255, 255));
        const auto place = [&](QPointF at, double radius) {
            clipped.setFrame(QRectF(at, QSizeF(120, 90)));
            QPainterPath shape;
            shape.addRoundedRect(clipped.bounds(), radius, radius);
            clipped.setClip(shape);
            across.setFrame(QRectF(-10, 20, 140, 30));
            inside.setFrame(QRectF(30, 40, 50, 40));
        };
        struct Case {
            QPointF at;
            double radius;
        };
        for (double scale : {1.0, 2.0})
            for (const Case& c : {Case{{10, 10}, 14}, Case{{12.25, 9.5}, 14}, Case{{12.25, 9.5}, 30},
                                  Case{{20.5, 20}, 30}}) {
                place(c.at, c.radius);
                clipped.setOpacity(1);
                across.paints = 0;
                const QImage direct = canvas.render(scale);
                // Painted in the core and in a band at least.
                QVERIFY(across.paints > 1);
                clipped.setOpacity(0.9999);
                const QImage layered = canvas.render(scale);
                QVERIFY2(largestDifference(direct, layered) <= 2,
                         qPrintable(QStringLiteral("scale %1 at (%2, %3) radius %4: %5")
                                        .arg(scale)
                                        .arg(c.at.x())
                                        .arg(c.at.y())
                                        .arg(c.radius)
                                        .arg(largestDifference(direct, layered))));
            }
    }

    void leavingNodesFadeAsGhosts()
    {
        ManualTimeline time;
        Canvas canvas(time);
        canvas.resize(100, 100);
        auto& row = canvas.root().add<Probe>(Qt::red);
        row.setFrame(QRectF(10, 10, 40, 20));
        canvas.root().leave(row, Motion::slideIn(Motion::Context{}), Animation::easeOut(0.3));
        QCOMPARE(canvas.root().children().size(), std::size_t(1));
        Node* ghost = canvas.root().children().front().get();
        QVERIFY(ghost != static_cast<Node*>(nullptr));
        QVERIFY(canvas.driver().isRunning());
        time.advance(0.15);
        const QImage mid = canvas.render(1);
        const int alpha = qAlpha(mid.pixel(30, 20 - 12 / 2 + 2));
        QVERIFY2(alpha > 0 && alpha < 255, qPrintable(QString::number(alpha)));
        // It takes no pointer while it fades.
        QCOMPARE(canvas.nodeAt(QPointF(30, 20)), &canvas.root());
        time.advance(0.2);
        canvas.driver().tick();
        QVERIFY(canvas.root().children().empty());
        QVERIFY(!canvas.driver().isRunning());

        // Without an animation the node just goes.
        auto& other = canvas.root().add<Probe>();
        canvas.root().leave(other, Motion::slideIn(Motion::Context{}), Animation::none());
        QVERIFY(canvas.root().children().empty());
    }

    void shrunkContentDrawsFromAPictureUntilUpdated()
    {
        ManualTimeline time;
        Canvas canvas(time);
        canvas.resize(100, 100);
        auto& content = canvas.root().add<Node>();
        content.setFrame(QRectF(0, 0, 100, 100));
        content.setCachedWhenShrunk(true);
        auto& leaf = content.add<Probe>(Qt::red);
        leaf.setFrame(QRectF(0, 0, 100, 100));
        content.setTransform(QTransform::fromScale(0.5, 0.5));
        QImage image = canvas.render(1);
        QCOMPARE(QColor(image.pixel(25, 25)), QColor(Qt::red));
        QCOMPARE(qAlpha(image.pixel(75, 75)), 0);
        // Moving and scaling the content reuses its picture.
        content.setTransform(QTransform::fromScale(0.6, 0.6));
        content.setFrame(QRectF(1, 1, 100, 100));
        canvas.render(1);
        QCOMPARE(leaf.paints, 1);
        // A change inside retakes it.
        leaf.setColor(Qt::blue);
        image = canvas.render(1);
        QCOMPARE(leaf.paints, 2);
        QCOMPARE(QColor(image.pixel(25, 25)), QColor(Qt::blue));
        // At full size the subtree paints live again.
        content.setTransform(QTransform());
        canvas.render(1);
        QCOMPARE(leaf.paints, 3);
    }

    // Content about to grow takes its picture a band at a time beforehand; the shrunk frame then only draws it.
    void aPictureTakenInBandsServesTheShrunkFrame()
    {
        ManualTimeline time;
        Canvas canvas(time);
        canvas.resize(100, 100);
        auto& content = canvas.root().add<Node>();
        content.setFrame(QRectF(0, 0, 100, 100));
        content.setCachedWhenShrunk(true);
        std::vector<Probe*> columns;
        for (int i = 0; i < 4; ++i) {
            columns.push_back(&content.add<Probe>(i % 2 ? Qt::blue : Qt::red));
            columns.back()->setFrame(QRectF(25 * i, 0, 25, 100));
        }
        for (int band = 0; band < 4; ++band) {
            QCOMPARE(content.preparePicture(2, 4, QPainter::Antialiasing), band == 3);
            // The wide picture goes in columns: only those of the bands drawn so far were painted.
            for (int i = 0; i < 4; ++i) QCOMPARE(columns[std::size_t(i)]->paints, i <= band ? 1 : 0);
        }
        QVERIFY(content.preparePicture(2, 4, QPainter::Antialiasing));
        content.setTransform(QTransform::fromScale(0.5, 0.5));
        const QImage image = canvas.render(2);
        for (Probe* row : columns) QCOMPARE(row->paints, 1);
        QCOMPARE(QColor(image.pixel(10, 50)), QColor(Qt::red));
        QCOMPARE(QColor(image.pixel(40, 50)), QColor(Qt::blue));
        QCOMPARE(QColor(image.pixel(90, 50)), QColor(Qt::blue));
        // A change inside starts the picture again.
        columns[0]->setColor(Qt::green);
        QVERIFY(!content.preparePicture(2, 4, QPainter::Antialiasing));
        QCOMPARE(columns[0]->paints, 2);
        QCOMPARE(columns[1]->paints, 1);
    }

    // A plain rectangle clip on whole pixels cuts the painter without a layer: what it holds is cut at its
    // edges and what lies outside it is not painted at all.
    void aRectangleClipCutsWithoutALayer()
    {
        ManualTimeline time;
        Canvas canvas(time);
        canvas.resize(100, 100);
        auto& view = canvas.root().add<Node>();
        view.setFrame(QRectF(10, 10, 50, 50));
        view.setClipIsRect(true);
        QPainterPath rect;
        rect.addRect(view.bounds());
        view.setClip(rect);
        auto& across = view.add<Probe>(Qt::red);
        across.setFrame(QRectF(-5, 20, 80, 10));
        auto& below = view.add<Probe>(Qt::blue);
        below.setFrame(QRectF(0, 60, 50, 20));
        for (double scale : {1.0, 2.0}) {
            const QImage image = canvas.render(scale);
            QCOMPARE(QColor(image.pixel(int(20 * scale), int(35 * scale))), QColor(Qt::red));
            QCOMPARE(qAlpha(image.pixel(int(8 * scale), int(35 * scale))), 0);
            QCOMPARE(qAlpha(image.pixel(int(62 * scale), int(35 * scale))), 0);
            QCOMPARE(qAlpha(image.pixel(int(20 * scale), int(80 * scale))), 0);
        }
        QCOMPARE(below.paints, 0);
        QCOMPARE(across.paints, 2);
    }

    // A node that says it rests draws its subtree, overflow included, from one picture while it moves.
    void aRestingNodeDrawsFromItsPicture()
    {
        class Resting final : public Node {
        public:
            Resting() { setCachedAtRest(5); setOverflows(true); }
            bool restsAsPicture() const override { return resting; }
            bool resting = true;
        };
        ManualTimeline time;
        Canvas canvas(time);
        canvas.resize(100, 100);
        auto& node = canvas.root().add<Resting>();
        node.setFrame(QRectF(20, 20, 40, 40));
        auto& leaf = node.add<Probe>(Qt::red);
        leaf.setFrame(QRectF(-4, -4, 48, 48));
        canvas.render(2);
        node.setFrame(QRectF(30, 20, 40, 40));
        QImage image = canvas.render(2);
        QCOMPARE(leaf.paints, 1);
        // The part that overflows the frame is in the picture too, drawn where the node is now.
        QCOMPARE(QColor(image.pixel(2 * 27, 2 * 17)), QColor(Qt::red));
        QCOMPARE(qAlpha(image.pixel(2 * 24, 2 * 40)), 0);
        leaf.setColor(Qt::blue);
        image = canvas.render(2);
        QCOMPARE(leaf.paints, 2);
        QCOMPARE(QColor(image.pixel(2 * 50, 2 * 40)), QColor(Qt::blue));
        // Not resting, or under a turn, it paints live.
        node.resting = false;
        canvas.render(2);
        canvas.render(2);
        QCOMPARE(leaf.paints, 4);
        node.resting = true;
        node.setTransform(QTransform().rotate(10));
        canvas.render(2);
        QCOMPARE(leaf.paints, 5);
    }

    void nodesOutsideTheViewAreSkipped()
    {
        ManualTimeline time;
        Canvas canvas(time);
        canvas.resize(100, 100);
        auto& strip = canvas.root().add<Node>();
        strip.setFrame(QRectF(0, 0, 1000, 50));
        auto& shown = strip.add<Probe>();
        shown.setFrame(QRectF(90, 0, 20, 20));
        auto& hidden = strip.add<Probe>();
        hidden.setFrame(QRectF(500, 0, 20, 20));
        auto& spill = canvas.root().add<Node>();
        spill.setFrame(QRectF(200, 0, 10, 10));
        spill.setOverflows(true);
        auto& reaching = spill.add<Probe>(Qt::green);
        reaching.setFrame(QRectF(-150, 60, 20, 20));
        const QImage image = canvas.render(1);
        QCOMPARE(shown.paints, 1);
        QCOMPARE(hidden.paints, 0);
        QCOMPARE(reaching.paints, 1);
        QCOMPARE(QColor(image.pixel(55, 65)), QColor(Qt::green));
    }

    // Painting handed to the painting pool runs on one of its threads and is done when the call returns;
    // handed on again from there, it runs in place, so that even a pool of one thread cannot wait on itself.
    void paintingHandedToThePoolRunsThereAndIsDoneOnReturn()
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        bool onPool = false, nestedOnPool = false, nestedDone = false;
        QImage image(64, 256, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        PaintThreads::onPool([&] {
            onPool = pool->contains(QThread::currentThread());
            PaintThreads::onPool([&] {
                nestedOnPool = pool->contains(QThread::currentThread());
                QPainter p(&image);
                p.setRenderHint(QPainter::Antialiasing);
                p.fillPath([] {
                    QPainterPath path;
                    path.addEllipse(QRectF(0.5, 0.5, 63, 255));
                    return path;
                }(), Qt::red);
                nestedDone = true;
            });
        });
        pool->setMaxThreadCount(threads);
        QVERIFY(onPool && nestedOnPool && nestedDone);
        QCOMPARE(image.pixelColor(32, 128), QColor(Qt::red));
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);

        // Through a painter, only an image's painting goes to the pool.
        const auto ranOnPool = [&](QPaintDevice& device) {
            QPainter painter(&device);
            bool there = false;
            PaintThreads::throughPool(painter, [&] {
                there = pool->contains(QThread::currentThread());
                painter.fillRect(QRectF(0, 0, 8, 8), Qt::blue);
            });
            return there;
        };
        QVERIFY(ranOnPool(image));
        QCOMPARE(image.pixelColor(4, 4), QColor(Qt::blue));
        QPixmap pixmap(16, 16);
        QVERIFY(!ranOnPool(pixmap));

        // A picture drawn scaled with its rows shared out between the pool's threads is the picture the
        // painter draws alone: scaled smoothly, moved, half transparent, clipped to a rectangle or not.
        QImage picture(300, 240, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qPremultiply(qRgba(x % 256, y % 256, (x * y) % 256, 128 + (x + y) % 128)));
        // Big enough to be shared out, and a clip as a band along an edge, drawn alone.
        for (const QRectF& clip : {QRectF(), QRectF(7.5, 3, 260, 200.5), QRectF(7.5, 3, 6, 200.5)}) {
            const auto drawn = [&](bool shared) {
                QImage out(700, 600, QImage::Format_ARGB32_Premultiplied);
                out.setDevicePixelRatio(2);
                out.fill(QColor(20, 30, 40));
                QPainter p(&out);
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.setOpacity(0.75);
                if (!clip.isEmpty()) p.setClipRect(clip);
                p.translate(3.25, 1.5);
                p.scale(0.8, 0.9);
                const QRectF target(2, 4, 300, 240);
                if (shared)
                    PaintThreads::drawImage(p, target, picture, clip.isEmpty() ? std::nullopt : std::optional(clip));
                else
                    p.drawImage(target, picture);
                return out;
            };
            QCOMPARE(drawn(true), drawn(false));
        }
    }

    void namedNodesAreAccessibleChildren()
    {
        ManualTimeline time;
        Canvas canvas(time);
        canvas.resize(300, 100);
        auto& a = canvas.root().add<Probe>();
        a.setFrame(QRectF(0, 0, 100, 100));
        a.setAccessibleName(QStringLiteral("First"));
        auto& hidden = canvas.root().add<Node>();
        hidden.setAccessibleHidden(true);
        hidden.add<Probe>().setAccessibleName(QStringLiteral("Hidden"));
        auto& b = canvas.root().add<Probe>();
        b.setFrame(QRectF(200, 0, 100, 100));
        b.setAccessibleName(QStringLiteral("Second"));
        b.setAccessibleRole(QAccessible::Button);

        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&canvas);
        QVERIFY(face);
        QCOMPARE(face->childCount(), 2);
        QCOMPARE(face->child(0)->text(QAccessible::Name), QStringLiteral("First"));
        QAccessibleInterface* second = face->child(1);
        QCOMPARE(second->text(QAccessible::Name), QStringLiteral("Second"));
        QCOMPARE(second->role(), QAccessible::Button);
        QCOMPARE(second->parent(), face);
        QCOMPARE(face->indexOfChild(second), 1);
        QCOMPARE(second->rect().size(), QSize(100, 100));

        canvas.root().take(b);
        QCOMPARE(face->childCount(), 1);
    }
};

VIREKO_TEST(CanvasTest)
#include "CanvasTest.moc"
