// Drags and wheel steps on a strip: the 45-degree rule, the grown viewport, drag-out of the card under the
// pointer, the release, refits and the fades.
#include "core/views/DragScroll.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;

namespace {

// A horizontal strip 400 long showing 1000 of content.
DragScroll wideStrip()
{
    DragScroll s(false, 0.5);
    // With 400 visible of 1000, offsets run from 0 to 600, the range the expected values below
    // rest on.
    s.appeared(Size{400, 120});
    s.contentLengthChanged(1000);
    return s;
}

}  // namespace

// Each test feeds one DragScroll a series of drag, wheel or size changes and checks both its state
// and the effect returned by the call. An effect may carry a move, a dragged-out item with its
// relative distance, and the visible range. The object remembers the offset, the direction of the
// drag and the item it began on, so the order of calls within a test matters. Drag distances count
// from the start of the drag, not from the previous call.
class DragScrollTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rule_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("along") << false << 10.0 << 2.0 << true;
        // A tie between the two axes counts as scrolling, and the sign plays no part: 5 along
        // against 5 across still scrolls.
        QTest::newRow("exactly 45 degrees") << false << 5.0 << -5.0 << true;
        QTest::newRow("across") << false << 2.0 << 6.0 << false;
        // In a vertical strip y is the scrolling axis, so 9 along y outweighs 1 along x.
        QTest::newRow("vertical along") << true << 1.0 << -9.0 << true;
        QTest::newRow("vertical across") << true << 9.0 << 1.0 << false;
    }
    void rule()
    {
        QFETCH(bool, vertical);
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(bool, scrolls);
        QCOMPARE(DragRule::scrolls(Point{dx, dy}, vertical), scrolls);
    }

    void dragScrollsAndReportsTheSpan()
    {
        DragScroll s = wideStrip();
        // Pulling the content 100 to the left raises the offset by 100. The reported range is the
        // offset up to the offset plus the viewport, 100 to 500.
        const auto e = s.dragChanged(Point{-100, 0}, Point{200, 60}, QStringLiteral("a"), false, 0);
        QVERIFY(e.move);
        QCOMPARE(e.move->kind, StripScroll::Move::Kind::jump);
        QCOMPARE(s.offset(), 100.0);
        QVERIFY(e.pressDragged);
        QCOMPARE(e.range, (ClosedRange<double>{100, 500}));
        QVERIFY(!e.dragOut);
        QVERIFY(s.scrolling());
    }

    // 8 pt outside still counts as inside; further out the card lifts and the strip is let go.
    void leavingTheStrip_data()
    {
        // This is the pointer's y within a strip 120 high, so 128 lies 8 below its edge and -8
        // lies 8 above it.
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("dragsOut");
        QTest::newRow("8 pt above") << -8.0 << false;
        QTest::newRow("8 pt below") << 128.0 << false;
        QTest::newRow("9 pt above") << -9.0 << true;
        QTest::newRow("far below") << 200.0 << true;
    }
    void leavingTheStrip()
    {
        QFETCH(double, y);
        QFETCH(bool, dragsOut);
        DragScroll s = wideStrip();
        s.dragChanged(Point{-20, 0}, Point{180, 60}, QStringLiteral("card"), false, 0);
        // The drag began at y 60, so the distance y - 60 and the place y agree. A different item
        // is passed here to show that the one remembered from the first change wins.
        const auto e = s.dragChanged(Point{-60, y - 60}, Point{140, y}, QStringLiteral("other"), false, 1);
        if (!dragsOut) {
            QVERIFY(!e.dragOut);
            // The second change gives 60 and not 80, because its distance of -60 already includes
            // the first 20.
            QCOMPARE(s.offset(), 60.0);
            return;
        }
        // The item is the one under the pointer when the drag began.
        QCOMPARE(e.dragOut, QStringLiteral("card"));
        QVERIFY(!s.scrolling());
        // The strip stopped at 20 when the pointer left; the pointer went 40 further along since.
        QCOMPARE(e.relative.width, -40.0);
        QCOMPARE(e.relative.height, y - 60);
        // Released where it is with velocity 0: within range nothing needs to move.
        QVERIFY(!e.move);
    }

    void dragOutPulledPastAnEndSettlesBackWithoutVelocity()
    {
        DragScroll s = wideStrip();
        // Pulling right at offset 0 takes the strip before its start, so there is something to
        // settle once the card leaves.
        s.dragChanged(Point{50, 0}, Point{250, 60}, QStringLiteral("card"), false, 0);
        QVERIFY(s.offset() < 0);
        // At y 160 the pointer is 40 below the strip, beyond the 8 allowed. No item is given here,
        // yet the card from the first change is still dragged out.
        const auto e = s.dragChanged(Point{50, 100}, Point{250, 160}, std::nullopt, false, 2);
        QVERIFY(e.dragOut);
        QVERIFY(e.move);
        QCOMPARE(e.move->kind, StripScroll::Move::Kind::settle);
        QCOMPARE(e.move->spring.to, 0.0);
        QCOMPARE(e.move->spring.velocity, 0.0);
        // The spring starts at the time passed with the change that let the strip go, here 2.
        QCOMPARE(e.move->spring.start, 2.0);
        // A drag-out that runs makes later changes do nothing.
        const auto later = s.dragChanged(Point{0, 200}, Point{200, 260}, std::nullopt, true, 3);
        QVERIFY(!later.dragOut && !later.move);
    }

    void leavingWithoutACardKeepsTheStripUntilTheRelease()
    {
        DragScroll s = wideStrip();
        // With no item under the pointer at the start there is nothing to lift, so leaving the
        // strip cannot turn into a drag-out.
        s.dragChanged(Point{-40, 0}, Point{160, 60}, std::nullopt, false, 0);
        const auto out = s.dragChanged(Point{-80, 300}, Point{120, 360}, std::nullopt, false, 1);
        QVERIFY(!out.dragOut && !out.move);
        // The distance has grown to -80, but the offset stays at 40 because changes far outside do
        // not scroll. The drag itself goes on until dragEnded.
        QCOMPARE(s.offset(), 40.0);
        QVERIFY(s.scrolling());
        const auto end = s.dragEnded(Point{0, 0}, 2);
        QVERIFY(end.pointerScrolled);
        QVERIFY(!s.scrolling());
    }

    void crossDragsOfAWideStrip()
    {
        DragScroll s = wideStrip();
        // Up or level inside: nothing.
        auto e = s.dragChanged(Point{1, -5}, Point{201, 55}, QStringLiteral("card"), false, 0);
        QVERIFY(!e.dragOut && !e.move);
        // Taken alone, (1, 0) would count as along the strip. The first change has already made
        // this a cross drag, and the offset of 0 checked at the end shows that it never turns into
        // scrolling.
        e = s.dragChanged(Point{1, 0}, Point{201, 60}, QStringLiteral("x"), false, 0);
        QVERIFY(!e.dragOut);
        // The first change below the start lifts the card, still inside.
        e = s.dragChanged(Point{1, 4}, Point{201, 64}, QStringLiteral("x"), false, 0);
        QCOMPARE(e.dragOut, QStringLiteral("card"));
        QCOMPARE(s.offset(), 0.0);
    }

    void anyCrossDragOfATallStripLifts()
    {
        DragScroll s(true, 0.5);
        s.appeared(Size{200, 600});
        s.contentLengthChanged(1500);
        // Unlike in the wide strip, a cross drag lifts the card on its very first change and while
        // still inside. Nothing has scrolled before, so the relative distance is the full one.
        const auto e = s.dragChanged(Point{-6, 1}, Point{94, 301}, QStringLiteral("card"), false, 0);
        QCOMPARE(e.dragOut, QStringLiteral("card"));
        // Across is x in a tall strip.
        QCOMPARE(e.relative.width, -6.0);
        QCOMPARE(e.relative.height, 1.0);
    }

    void flickSettlesAtTheEndWithItsVelocity()
    {
        DragScroll s = wideStrip();
        // This leaves the strip at 500, still within its range of 0 to 600, so the move that
        // follows comes from the release and not from an overpull.
        s.dragChanged(Point{-500, 0}, Point{100, 60}, std::nullopt, false, 0);
        const auto e = s.dragEnded(Point{-400, 0}, 1);
        QVERIFY(e.move);
        QCOMPARE(e.move->kind, StripScroll::Move::Kind::settle);
        QCOMPARE(e.move->spring.to, 600.0);
        // The spring's velocity has the offset's direction, opposite to the pointer's: -400 at the
        // release becomes 1600, turned round and multiplied by four.
        QCOMPARE(e.move->spring.velocity, 1600.0);
        // The span reported is the settle's target.
        QCOMPARE(e.range, (ClosedRange<double>{600, 1000}));
        QVERIFY(e.pressDragged && e.pointerScrolled);
    }

    void shortContentBandsBothWaysAndNeverFades()
    {
        DragScroll s(false, 0.5);
        s.appeared(Size{400, 120});
        s.contentLengthChanged(300);
        // 300 of content in a viewport of 400 would give -100, but the largest offset is held at
        // 0.
        QCOMPARE(s.maxOffset(), 0.0);
        QVERIFY(!s.fadesStart() && !s.fadesEnd());
        s.dragChanged(Point{-50, 0}, Point{150, 60}, std::nullopt, false, 0);
        // With no room to scroll, any drag is past an end at once. The strip follows by less than
        // the 50 pulled, and the release brings it back to 0 even without velocity.
        QVERIFY(s.offset() > 0 && s.offset() < 50);
        const auto e = s.dragEnded(Point{0, 0}, 1);
        QVERIFY(e.move);
        QCOMPARE(e.move->spring.to, 0.0);
    }

    void fadesFollowTheOffset()
    {
        DragScroll s = wideStrip();
        QVERIFY(!s.fadesStart());
        QVERIFY(s.fadesEnd());
        // A step of 600 lands exactly on the end. An edge fades only while content is hidden
        // beyond it, so the two fades change places.
        s.wheel(StripScroll::Input::line(600), 0);
        QVERIFY(s.fadesStart());
        QVERIFY(!s.fadesEnd());
    }

    void shrinkingJumpsBackToTheNewEnd()
    {
        DragScroll s = wideStrip();
        s.wheel(StripScroll::Input::line(600), 0);
        QCOMPARE(s.offset(), 600.0);
        // A viewport of 500 leaves a largest offset of 1000 - 500 = 500, so 600 is pulled back.
        // The shorter content then lowers it to 800 - 500 = 300.
        auto e = s.viewportChanged(Size{500, 120});
        QCOMPARE(e.move->kind, StripScroll::Move::Kind::jump);
        QCOMPARE(s.offset(), 500.0);
        e = s.contentLengthChanged(800);
        QCOMPARE(s.offset(), 300.0);
        QCOMPARE(e.range, (ClosedRange<double>{300, 800}));
    }

    void wheelLinesClampAndReport()
    {
        DragScroll s = wideStrip();
        // A step beyond the start is clamped to 0 and still reported as a jump, although the
        // offset does not change.
        auto e = s.wheel(StripScroll::Input::line(-48), 0);
        QCOMPARE(e.move->kind, StripScroll::Move::Kind::jump);
        QCOMPARE(s.offset(), 0.0);
        e = s.wheel(StripScroll::Input::reveal(120), 0);
        QCOMPARE(e.move->kind, StripScroll::Move::Kind::glide);
        // For a glide the range describes the target, 120 to 120 + 400, as it does for a settle.
        QCOMPARE(e.range, (ClosedRange<double>{120, 520}));
    }
};

VIREKO_TEST(DragScrollTest)
#include "DragScrollTest.moc"
