// The shelf view's staged animations on a manual clock: arrival pulses and their schedule, the count pop,
// the unread count going to zero mid-pulse, reduce motion, the style pulse, the peek pile's timing and list,
// the peek card's tap and drag, the accessibility label and the display of nested nodes.
#include "app/canvas/AnimationScope.h"
#include "core/motion/Motion.h"
#include "core/motion/SystemSettings.h"
#include "tests/app/drawer/ShelfHarness.h"
#include "tests/support/TestRegistry.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;
using vireko::test::ShelfHarness;

namespace {

// The level the glow falls back to between pulses and keeps afterwards, while a pulse peaks at 1.
constexpr double rest = 0.75;  // balanced

// Installs fixed desktop settings for the life of a test.
struct Settings {
    // Motion is handed the address of a member, so a Settings must not be copied or moved. Tests
    // declare it before the harness, which makes it outlive the view that runs under it.
    explicit Settings(bool reduceMotion) : fixed(reduceMotion, false) { Motion::setSystemSettings(&fixed); }
    // Takes the pointer back before the member it refers to is gone, so the next test doesn't
    // start with these settings.
    ~Settings() { Motion::setSystemSettings(nullptr); }
    FixedSystemSettings fixed;
};

// Builds the input for a new arrival from a copy. The caller's input keeps its old tick unless the
// result is assigned back. The unread value is the new total, while arrived counts only this
// batch: arrival(in, 5, 2) means two came in and five are now unread.
ShelfViewInput arrival(ShelfViewInput in, int unread, int arrived = 1)
{
    in.signalUnread = unread;
    in.countBadgeWidth = in.signal == ArrivalSignal::count ? Motion::countBadgeWidth(unread) : 0;
    // The raised tick sets an arrival apart from a plain change of input. Starting twice from the
    // same old input gives the same tick twice, which is why repeated arrivals are built on the
    // view's current input.
    in.arrivalTick += 1;
    in.arrivalCount = arrived;
    return in;
}

// An absolute tolerance, because the relative comparison QCOMPARE uses for doubles is of little
// use when the expected value is 0.
bool near(double a, double b)
{
    return std::abs(a - b) < 1e-6;
}

}  // namespace

class ShelfViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each pulse takes 0.36 s up to 1 and 0.48 s back down to the resting level, 0.84 s in all.
    // The loop therefore checks a peak and a trough three times over 2.52 s.
    void glowPulsesThenBreathes()
    {
        Settings settings(false);
        ShelfHarness h(DrawerFixture::notch());
        ShelfViewInput in = DrawerFixture::closed(h.layout);
        in.glowPulses = 3;
        h.view->apply(in);
        QCOMPARE(h.view->glow(), 0.0);
        h.view->apply(arrival(in, 1));
        QVERIFY(h.view->isPulsing());
        for (int pulse = 0; pulse < 3; ++pulse) {
            h.advance(0.36);
            QVERIFY2(near(h.view->glow(), 1.0), qPrintable(QString::number(h.view->glow())));
            // A second arrival while pulsing starts nothing new.
            if (pulse == 1) h.view->apply(arrival(h.view->input(), 2));
            h.advance(0.48);
            QVERIFY2(near(h.view->glow(), rest), qPrintable(QString::number(h.view->glow())));
        }
        QVERIFY(!h.view->isPulsing());
        // Unread items remain, so the glow keeps its resting level instead of going out. The
        // driver must still stop, or a closed shelf would go on drawing frames.
        QCOMPARE(h.view->drawer().glow.target(), rest);
        h.advance(2);
        QVERIFY(!h.canvas.driver().isRunning());
    }

    void unreadGoingToZeroMidPulseFadesOut()
    {
        Settings settings(false);
        ShelfHarness h(DrawerFixture::notch());
        ShelfViewInput in = DrawerFixture::closed(h.layout);
        h.view->apply(in);
        in = arrival(in, 2);
        h.view->apply(in);
        // Half a second lies past the 0.36 s peak and inside the fall that lasts until 0.84 s, so
        // the pulse is interrupted halfway down.
        h.advance(0.5);
        QVERIFY(h.view->isPulsing());
        // The tick is left as it was, so the view sees the unread count drop and no new arrival.
        in.signalUnread = 0;
        h.view->apply(in);
        QVERIFY(!h.view->isPulsing());
        QCOMPARE(h.view->drawer().glow.target(), 0.0);
        // The fade has to start from the current level. Jumping straight to 0 would pass the
        // target check above but fail here.
        QVERIFY(h.view->glow() > 0.5);
        h.advance(0.31);
        QCOMPARE(h.view->glow(), 0.0);
        // The stopped pulse does not come back.
        h.advance(3);
        QCOMPARE(h.view->glow(), 0.0);
    }

    void reduceMotionOnlySettles()
    {
        Settings settings(true);
        ShelfHarness h(DrawerFixture::notch());
        ShelfViewInput in = DrawerFixture::closed(h.layout);
        in.glowPulses = 3;
        h.view->apply(in);
        h.view->apply(arrival(in, 1));
        QVERIFY(!h.view->isPulsing());
        // Sampled every 0.05 s for 2 s. A highest value equal to the resting level proves two
        // things at once: the glow got there, and it never flared above it.
        double highest = 0;
        for (int i = 0; i < 40; ++i) {
            h.advance(0.05);
            highest = std::max(highest, h.view->glow());
        }
        QVERIFY(near(highest, rest));
    }

    void countPopsThenSettles()
    {
        Settings settings(false);
        ShelfHarness h(DrawerFixture::notch());
        ShelfViewInput in = DrawerFixture::closed(h.layout, 0, ArrivalSignal::count);
        h.view->apply(in);
        h.view->apply(arrival(in, 3));
        // Checks the target and not the animated value, because the target switches at once while
        // the value trails behind it. The extra width is dropped somewhere between 0.21 s and 0.23
        // s.
        QCOMPARE(h.view->drawer().trailing.target(), 24.0 + Motion::peekHold);
        h.advance(0.21);
        QCOMPARE(h.view->drawer().trailing.target(), 24.0 + Motion::peekHold);
        h.advance(0.02);
        QCOMPARE(h.view->drawer().trailing.target(), 24.0);
        QVERIFY(!h.view->isPulsing());
    }

    void stylePulseFlaresTheLine()
    {
        Settings settings(false);
        ShelfHarness h(DrawerFixture::hoverNotch());
        ShelfViewInput in = DrawerFixture::closed(h.layout);
        h.view->apply(in);
        in.stylePulseTick = 1;
        h.view->apply(in);
        // The flare starts only after this delay of 0.22 s. From there it keeps the timing of a
        // glow pulse, so the highlight peaks at 0.58 s and is gone at 1.06 s.
        h.advance(0.22);
        QVERIFY(h.view->isStylePulsing());
        h.advance(0.36);
        QVERIFY(near(h.view->drawer().highlight.value(), 1.0));
        QCOMPARE(h.view->glow(), 0.0);  // nothing new: the line flares, not the glow
        h.advance(0.48);
        QVERIFY(near(h.view->drawer().highlight.value(), 0.0));
        QVERIFY(!h.view->isStylePulsing());
    }

    // Follows one pile through several arrivals: what it counts, which thumbnails it keeps, and
    // when its wait ends. Showing the pile replaces the glow pulse, so isPulsing() stays false.
    void peekRestartsOnArrivalAndKeepsTwoImages()
    {
        Settings settings(false);
        QTemporaryDir dir;
        const auto thumbs = DrawerFixture::writeThumbnails(dir.path(), 5);
        ShelfHarness h(DrawerFixture::pill(PillSide::right));
        ShelfViewInput in = DrawerFixture::closed(h.layout);
        in.showsPillPreview = true;
        h.view->apply(in);
        in = arrival(in, 3, 3);
        in.arrivalThumbnails = {thumbs[0], thumbs[1], thumbs[2]};
        h.view->apply(in);
        QVERIFY(h.view->isPeeking());
        QVERIFY(!h.view->isPulsing());
        QCOMPARE(h.peeking, (std::vector<bool>{true}));
        QCOMPARE(h.view->peekCount(), 3);
        QCOMPARE(h.view->peekImages().size(), std::size_t(2));

        h.advance(2);
        in = arrival(in, 5, 2);
        // The second path has no file behind it. Its entry keeps its place in the list as an empty
        // optional, so a thumbnail that can't be loaded doesn't let an older one move up.
        in.arrivalThumbnails = {thumbs[3], dir.filePath(QStringLiteral("missing.png"))};
        h.view->apply(in);
        QCOMPARE(h.view->peekCount(), 5);
        // The newest arrival's thumbnails go in front; the list never grows past what the pile draws.
        QCOMPARE(h.view->peekImages().size(), std::size_t(2));
        QVERIFY(h.view->peekImages()[0].has_value());
        QCOMPARE(*h.view->peekImages()[0], QImage(thumbs[3]));
        QVERIFY(!h.view->peekImages()[1].has_value());
        for (int i = 0; i < 10; ++i) h.view->apply(arrival(h.view->input(), 6 + i, 1));
        QCOMPARE(h.view->peekImages().size(), std::size_t(2));

        // The wait restarted with the last arrival: 4 s from then, not from the first.
        h.advance(3.9);
        QVERIFY(h.view->isPeeking());
        h.advance(0.11);
        QVERIFY(!h.view->isPeeking());
        QCOMPARE(h.peeking.back(), false);
    }

    // While the pointer is over the pile its wait doesn't run out, even after 20 s. Once the
    // pointer leaves, the pile goes between 1.49 s and 1.51 s later, not after the full 4 s.
    void hoverHoldsThePileAndLeavingLingers()
    {
        Settings settings(false);
        ShelfHarness h(DrawerFixture::pill(PillSide::left));
        ShelfViewInput in = DrawerFixture::closed(h.layout);
        in.showsPillPreview = true;
        h.view->apply(in);
        in = arrival(in, 1);
        h.view->apply(in);
        in.peekHovered = DrawerFixture::display;
        h.view->apply(in);
        h.advance(20);
        QVERIFY(h.view->isPeeking());
        in.peekHovered.reset();
        h.view->apply(in);
        h.advance(1.49);
        QVERIFY(h.view->isPeeking());
        h.advance(0.02);
        QVERIFY(!h.view->isPeeking());

        // Opening the drawer over the pile puts it away at once.
        in = arrival(in, 2);
        h.view->apply(in);
        QVERIFY(h.view->isPeeking());
        in.openScreen = DrawerFixture::display;
        h.view->apply(in);
        QVERIFY(!h.view->isPeeking());
    }

    void peekCardTapAndDrag_data()
    {
        QTest::addColumn<double>("distance");  // toward the right edge; negative pulls away
        QTest::addColumn<bool>("tucks");
        // 30 and 20 lie on either side of the distance that tucks the card away. The last row goes
        // further than both but in the wrong direction, so distance alone must not be enough.
        QTest::newRow("30 toward the edge") << 30.0 << true;
        QTest::newRow("20 toward the edge") << 20.0 << false;
        QTest::newRow("40 away") << -40.0 << false;
    }
    void peekCardTapAndDrag()
    {
        QFETCH(double, distance);
        QFETCH(bool, tucks);
        Settings settings(false);
        ShelfHarness h(DrawerFixture::pill(PillSide::right));
        ShelfViewInput in = DrawerFixture::closed(h.layout);
        in.showsPillPreview = true;
        h.view->apply(in);
        h.view->apply(arrival(in, 1));
        h.advance(1);
        h.render();
        const QPointF card = h.local(h.layout.peekCardRect()).center();

        // A tap asks the model to open the shelf.
        h.canvas.pointerPressed(card);
        // Released one point off in each direction, which still has to count as a tap and not as a
        // drag.
        h.canvas.pointerReleased(card + QPointF(1, 1));
        QCOMPARE(h.taps, (std::vector<std::uint32_t>{DrawerFixture::display}));

        // A slow drag: no flick carries it further than it went.
        h.canvas.pointerPressed(card);
        // Twenty steps of 0.1 s make 30 points a drag of 15 points per second. The clock reaches 1
        // + 2 + 0.3 = 3.3 s by the release, under the 4 s wait, so a pile that is gone was tucked
        // and did not time out.
        const int steps = 20;
        double lowest = 0;
        for (int i = 1; i <= steps; ++i) {
            h.time.advance(0.1);
            h.canvas.pointerMoved(card + QPointF(distance * i / steps, 0));
            lowest = std::min(lowest, h.view->drawer().cardDrag.value());
        }
        if (distance > 0) QVERIFY(near(h.view->drawer().cardDrag.value(), distance));
        // Pulled away from the edge it follows less and less.
        if (distance < 0) QVERIFY(lowest > distance && lowest < 0);
        h.time.advance(0.3);
        h.canvas.pointerReleased(card + QPointF(distance, 0));
        QCOMPARE(h.view->isPeeking(), !tucks);
        // The drag offset heads back to 0 whether or not the card was tucked, so the next pile
        // doesn't start out displaced.
        QCOMPARE(h.view->drawer().cardDrag.target(), 0.0);
        // Still the one tap from before: a drag must not also open the shelf when it ends.
        QCOMPARE(h.taps.size(), std::size_t(1));
    }

    // The pill sits at the bottom, so down is towards the edge. Twelve points in 0.02 s is 600
    // points per second. The distance is below the 20 that stays put in the slow drag, so the
    // speed is what tucks the card.
    void quickFlickTucksEvenWhenShort()
    {
        Settings settings(false);
        ShelfHarness h(DrawerFixture::pill(PillSide::bottom));
        ShelfViewInput in = DrawerFixture::closed(h.layout);
        in.showsPillPreview = true;
        h.view->apply(in);
        h.view->apply(arrival(in, 1));
        h.advance(1);
        h.render();
        const QPointF card = h.local(h.layout.peekCardRect()).center();
        h.canvas.pointerPressed(card);
        // The clock has to move between the pointer events, since without elapsed time there is no
        // speed to measure.
        h.time.advance(0.01);
        h.canvas.pointerMoved(card + QPointF(0, 5));
        h.time.advance(0.01);
        h.canvas.pointerMoved(card + QPointF(0, 12));
        h.canvas.pointerReleased(card + QPointF(0, 12));
        QVERIFY(!h.view->isPeeking());
    }

    void headerCapsTheProjectOnlyOnNotchDisplays()
    {
        // Returns 1 or 0 for a capped or uncapped header. It gives -1 unless exactly one header is
        // found, and -2 if the unread count didn't reach it, so a failure tells which part went
        // wrong.
        auto cappedOn = [](const DisplayLayout& layout) {
            ShelfHarness h(layout);
            ShelfViewInput in = DrawerFixture::open(layout);
            in.header.unreadCount = 2;
            h.view->apply(in);
            h.render();
            std::vector<ShelfHeader*> headers;
            // A std::function and not a plain lambda with auto, because it has to call itself by
            // name to go down the tree.
            std::function<void(Node&)> walk = [&](Node& n) {
                if (auto* header = dynamic_cast<ShelfHeader*>(&n)) headers.push_back(header);
                for (auto& c : n.children()) walk(*c);
            };
            walk(h.view->contentHost());
            if (headers.size() != 1) return -1;
            return headers[0]->input().unreadCount == 2 ? int(headers[0]->input().capped) : -2;
        };
        QCOMPARE(cappedOn(DrawerFixture::notch()), 1);
        QCOMPARE(cappedOn(DrawerFixture::hoverNotch()), 1);
        QCOMPARE(cappedOn(DrawerFixture::pill(PillSide::bottom)), 0);
        // The side pills have no band; the empty notice carries the header.
        QCOMPARE(cappedOn(DrawerFixture::pill(PillSide::left)), 0);
    }

    void accessibilityLabelAndDisplay()
    {
        ShelfHarness h(DrawerFixture::notch());
        h.view->apply(DrawerFixture::closed(h.layout));
        QCOMPARE(h.view->accessibleName(), QStringLiteral("Vireko shelf"));
        h.view->apply(DrawerFixture::closed(h.layout, 5));
        QCOMPARE(h.view->accessibleName(), QStringLiteral("5 new items"));
        // Two inputs were applied but the hook ran once, so it isn't called for every input.
        QCOMPARE(h.cleared, 1);

        // Nested two levels deep, so the display has to be found by going up through parents and
        // not just by asking the nearest one.
        auto& inner = h.view->contentHost().add<Node>().add<Node>();
        QCOMPARE(shelfDisplay(inner), DrawerFixture::display);
        ShelfView other(h.canvas.driver(), 7);
        QCOMPARE(shelfDisplay(other.contentHost()), 7u);
        // A node under no shelf gives 0, which makes 0 the answer for no display.
        Node outside;
        QCOMPARE(shelfDisplay(outside), 0u);
    }
};

VIREKO_TEST(ShelfViewTest)
#include "ShelfViewTest.moc"
