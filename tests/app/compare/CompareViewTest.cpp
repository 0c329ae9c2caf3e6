// The compare card under the pointer: scrubbing the strip, pressing and dragging the wipe, the mode chips
// and the close button, and nothing at all while the card is zooming.
#include "app/canvas/AnimationScope.h"
#include "app/compare/CompareView.h"
#include "core/motion/Motion.h"
#include "tests/app/compare/CompareFixtures.h"
#include "tests/support/TestRegistry.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QToolTip>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

// Drives the compare card with synthetic mouse, tooltip and accessibility events and reads the
// outcome back from the state behind it. Every test builds its own Card, which registers small
// pictures with a test decoder, loads them into the state and presents the card at full size. A
// test takes a rectangle from the view's layout, turns it into a widget position and sends an
// event there; the view then changes the state, which the test compares. Time is a plain number
// that a test advances by hand, so a zoom can be looked at halfway without waiting.
struct Card {
    // The state is given a pointer to the decoder and the view is built on the state, so this
    // order of members matters: each one is constructed before, and destroyed after, whatever uses
    // it.
    test::PictureDecoder decoder;
    CompareState state{&decoder};
    double now = 100;
    // The clock reads now through this at every call, so a test moves the view's time simply by
    // adding to now.
    CompareView view{state, [this] { return now; }};

    explicit Card(int count = 4)
    {
        QList<CompareEntry> list;
        for (int i = 0; i < count; ++i) {
            const QUrl url = QUrl::fromLocalFile(u"/v/%1.png"_s.arg(i));
            decoder.add(url, test::filled(80, 60, QColor(40 * i, 80, 120)));
            // Versions are one minute apart and oldest first, so index 0 is the oldest and count -
            // 1 the newest.
            list.append({i, url, Date(60.0 * i), {}, {}});
        }
        state.surface = Size{840, 548};
        // With the default four versions, index 3, the newest, is the one shown after this, and
        // several tests start from that. The size limit of 1680 is twice the surface's width.
        state.load(list, std::nullopt, 1680);
        // Made outside an AnimationScope, so the card is at full size at once and the rectangles
        // of its layout can be clicked right away.
        state.setPresented(true);
        // The card's size plus the panel's margin: placed at (32, 32) in the widget.
        view.resize(904, 612);
    }
    // Maps a fraction of a rectangle in card coordinates to a whole widget pixel; the defaults
    // give its centre. For a rectangle at x 100 that is 200 wide, fx 0.25 gives 32 + 100 + 50 =
    // 182. The fixed 32 holds only while the card is presented at full size.
    QPoint at(const QRectF& cardRect, double fx = 0.5, double fy = 0.5) const
    {
        return QPointF(32 + cardRect.x() + cardRect.width() * fx, 32 + cardRect.y() + cardRect.height() * fy)
            .toPoint();
    }
};

}  // namespace

// Events go straight to the widget, so only the tooltip test has to show it on screen.
class CompareViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stripPressPicksAndDragScrubs()
    {
        Card card;
        const QRectF strip = card.view.layout().strip;
        QTest::mousePress(&card.view, Qt::LeftButton, {}, card.at(strip, 0.1));
        QCOMPARE(card.state.index(), 0);
        QList<int> seen;
        // Connected after the press, so the jump from version 3 to 0 is not recorded. The signal
        // carries a bit set of changed fields, and only changes of the index count here.
        connect(&card.state, &CompareState::changed, this, [&](int fields) {
            if (fields & CompareState::indexField) seen.append(card.state.index());
        });
        for (double f : {0.2, 0.3, 0.45, 0.6, 0.8, 0.99}) {
            // The move names no button as its cause but lists the left one as held, which is how
            // Qt reports a drag.
            QMouseEvent move(QEvent::MouseMove, card.at(strip, f), card.view.mapToGlobal(card.at(strip, f)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&card.view, &move);
        }
        QTest::mouseRelease(&card.view, Qt::LeftButton, {}, card.at(strip, 0.99));
        // Seven events at or after the first move yield three entries: a move that stays on the
        // same version must not report the index again, and the release on the last one adds
        // nothing.
        QCOMPARE(seen, (QList<int>{1, 2, 3}));
    }

    void wipePressMovesTheDividerAndDragFollows()
    {
        Card card;
        card.state.setMode(CompareMode::wipe);
        const QRectF canvas = card.view.layout().canvas;
        // The press alone already moves the divider. Since at() rounds to whole pixels, a canvas
        // size whose quarter points fall between pixels could miss the exact 0.25.
        QTest::mousePress(&card.view, Qt::LeftButton, {}, card.at(canvas, 0.25, 0.8));
        QCOMPARE(card.state.wipe(), 0.25);
        QMouseEvent move(QEvent::MouseMove, card.at(canvas, 0.75, 0.8),
                         card.view.mapToGlobal(card.at(canvas, 0.75)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&card.view, &move);
        QCOMPARE(card.state.wipe(), 0.75);
        QTest::mouseRelease(&card.view, Qt::LeftButton, {}, card.at(canvas, 0.75, 0.8));
    }

    void wipeIsNotDraggedInStepModeOrAtTheOldest()
    {
        Card card;
        const QRectF canvas = card.view.layout().canvas;
        QTest::mouseClick(&card.view, Qt::LeftButton, {}, card.at(canvas, 0.2));
        // 0.5 is the value the divider starts with; a click at 0.2 that got through would have
        // left about 0.2.
        QCOMPARE(card.state.wipe(), 0.5);
        card.state.setMode(CompareMode::wipe);
        // Version 0 has no older one to be wiped against, so even in wipe mode the click must
        // leave the divider alone.
        card.state.show(0);
        QTest::mouseClick(&card.view, Qt::LeftButton, {}, card.at(canvas, 0.2));
        QCOMPARE(card.state.wipe(), 0.5);
    }

    void chipsSetTheMode()
    {
        Card card;
        const auto chips = card.view.layout().chips;
        // Step is the starting mode, so the chips are clicked from last to first: that way each
        // click has to bring about a real change.
        QTest::mouseClick(&card.view, Qt::LeftButton, {}, card.at(chips[2]));
        QCOMPARE(card.state.mode(), CompareMode::difference);
        QTest::mouseClick(&card.view, Qt::LeftButton, {}, card.at(chips[1]));
        QCOMPARE(card.state.mode(), CompareMode::wipe);
        QTest::mouseClick(&card.view, Qt::LeftButton, {}, card.at(chips[0]));
        QCOMPARE(card.state.mode(), CompareMode::step);
    }

    void closeButtonCallsOnClose()
    {
        Card card;
        int closes = 0;
        card.state.onClose = [&] { ++closes; };
        QTest::mouseClick(&card.view, Qt::LeftButton, {}, card.at(card.view.layout().close));
        QCOMPARE(closes, 1);
        // The button's circle is its hit area: its bounding box's corner is outside.
        QTest::mouseClick(&card.view, Qt::LeftButton, {}, card.at(card.view.layout().close, 0.05, 0.05));
        // At 0.05 of both sides the point lies 0.45 × √2, about 0.64 of the width, from the
        // centre, beyond the circle's radius of 0.5. The count therefore stays at 1.
        QCOMPARE(closes, 1);
        card.state.onClose = nullptr;
        // With no handler set the click must simply do nothing; calling an empty function would
        // throw, so getting past this line is the check.
        QTest::mouseClick(&card.view, Qt::LeftButton, {}, card.at(card.view.layout().close));
    }

    void closeButtonHasItsTip()
    {
        Card card;
        card.view.show();
        const QPoint at = card.at(card.view.layout().close);
        QHelpEvent help(QEvent::ToolTip, at, card.view.mapToGlobal(at));
        // Sent by hand, the event asks for the tip directly, without the pointer having to rest on
        // the button.
        QCoreApplication::sendEvent(&card.view, &help);
        QCOMPARE(QToolTip::text(), u"Close (Esc)"_s);
        const QPoint away = card.at(card.view.layout().strip);
        QHelpEvent elsewhere(QEvent::ToolTip, away, card.view.mapToGlobal(away));
        QCoreApplication::sendEvent(&card.view, &elsewhere);
        // Qt takes a tip down after a short delay, hence the polling instead of an immediate
        // check.
        QTRY_VERIFY(QToolTip::text().isEmpty());
    }

    void nothingWhileTheMouseIsIgnored()
    {
        Card card;
        int closes = 0;
        card.state.onClose = [&] { ++closes; };
        card.view.setIgnoresMouse(true);
        QTest::mouseClick(&card.view, Qt::LeftButton, {}, card.at(card.view.layout().strip, 0.1));
        QTest::mouseClick(&card.view, Qt::LeftButton, {}, card.at(card.view.layout().close));
        // The first click would have picked version 0, as in the strip test, so an index still at
        // 3 shows that it was dropped.
        QCOMPARE(card.state.index(), 3);
        QCOMPARE(closes, 0);
    }

    void cardSitsOnTheThumbnailUntilPresented()
    {
        Card card;
        // The zoom is a scale and an offset from the card's resting place, and it takes effect
        // only once the card is no longer presented.
        card.state.zoom = {0.25, {-100, 50}};
        card.state.setPresented(false);
        const QTransform shrunk = card.view.cardTransform();
        // Scaled about the widget's centre and moved by the offset.
        QCOMPARE(shrunk.map(QPointF(420, 274)), QPointF(452 - 100, 306 + 50));
        QCOMPARE(shrunk.m11(), 0.25);
        {
            // The scope must surround the change for it to animate; without one, as two lines
            // earlier in the test, the transform jumps.
            const AnimationScope zoom(Motion::compareOpen());
            card.state.setPresented(true);
        }
        QVERIFY(card.view.isAnimating());
        // An eighth of a second in, the scale must lie strictly between both ends. The further
        // second takes the clock past the end of the zoom, where only the margin's shift remains.
        card.now += 0.125;
        const double mid = card.view.cardTransform().m11();
        QVERIFY(mid > 0.25 && mid < 1);
        card.now += 1;
        QVERIFY(!card.view.isAnimating());
        QCOMPARE(card.view.cardTransform().map(QPointF(0, 0)), QPointF(32, 32));
    }

    void reducedMotionFadesInsteadOfZooming()
    {
        FixedSystemSettings reduced(true, false);
        Motion::setSystemSettings(&reduced);
        Card card;
        card.state.zoom = {0.25, {-100, 50}};
        card.state.setPresented(false);
        // The transform is read first and the global settings are put back before any check,
        // because a failing QCOMPARE returns from the test and would leave Motion pointing at a
        // destroyed local.
        const QTransform t = card.view.cardTransform();
        Motion::setSystemSettings(nullptr);
        // With motion reduced, neither the scale of 0.25 nor the offset reaches the transform, so
        // the card already sits at its resting place.
        QCOMPARE(t.m11(), 1.0);
        QCOMPARE(t.map(QPointF(0, 0)), QPointF(32, 32));
    }

    void accessibleParts()
    {
        Card card;
        card.state.setTitle(u"chart.png"_s);
        // The child interfaces fetched below are used throughout the test, so their names, values
        // and states must be worked out from the current state at each query.
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&card.view);
        QVERIFY(root);
        QCOMPARE(root->childCount(), 4);
        QAccessibleInterface* close = root->child(0);
        QAccessibleInterface* canvas = root->child(1);
        QAccessibleInterface* strip = root->child(2);
        QAccessibleInterface* picker = root->child(3);
        QCOMPARE(close->text(QAccessible::Name), u"Close"_s);
        QCOMPARE(close->text(QAccessible::Description), u"Close (Esc)"_s);
        QCOMPARE(canvas->text(QAccessible::Name), u"chart.png, version 4 of 4"_s);
        QCOMPARE(strip->text(QAccessible::Name), u"Version"_s);
        QCOMPARE(strip->text(QAccessible::Value), u"4 of 4"_s);
        // Steps to index 2. Spoken numbers count from 1, so this is version 3, and the canvas
        // later names versions 2 and 3 as the pair compared.
        strip->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
        QCOMPARE(strip->text(QAccessible::Value), u"3 of 4"_s);

        QCOMPARE(picker->text(QAccessible::Name), u"Compare mode"_s);
        QCOMPARE(picker->childCount(), 3);
        QCOMPARE(picker->child(1)->text(QAccessible::Name), u"Swipe"_s);
        QVERIFY(picker->child(0)->state().selected);
        picker->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(card.state.mode(), CompareMode::wipe);
        QVERIFY(picker->child(1)->state().selected);
        QVERIFY(!picker->child(0)->state().selected);

        // The wipe canvas is adjustable by tenths, within 0 … 1.
        card.state.setWipe(0.95);
        QCOMPARE(canvas->text(QAccessible::Name), u"Swipe between version 2 and 3"_s);
        QCOMPARE(canvas->text(QAccessible::Value), u"95 percent"_s);
        canvas->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        // 0.95 plus a tenth would be 1.05; the action stops at 1.
        QCOMPARE(card.state.wipe(), 1.0);
        card.state.setMode(CompareMode::difference);
        QCOMPARE(canvas->text(QAccessible::Name), u"Difference between version 2 and 3"_s);
        // The close button's frame is where it is drawn.
        QVERIFY(close->rect().contains(card.view.mapToGlobal(card.at(card.view.layout().close))));
        int closes = 0;
        card.state.onClose = [&] { ++closes; };
        close->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(closes, 1);
    }

    void emptiedStateDrawsWithoutTrouble()
    {
        Card card;
        card.state.setMode(CompareMode::difference);
        card.state.clear();
        // grab() paints the widget at once, so this runs the difference drawing with no versions
        // to compare.
        const QImage image = card.view.grab().toImage();
        QVERIFY(!image.isNull());
    }
};

VIREKO_TEST(CompareViewTest)
#include "CompareViewTest.moc"
