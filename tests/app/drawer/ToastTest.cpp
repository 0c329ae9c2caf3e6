// The hide toast, the chip buttons and the empty-shelf notice: texts, middle truncation, the band's edge,
// sliding out as a ghost, hover fills and the buttons' actions.
#include "app/canvas/AnimationScope.h"
#include "app/canvas/Canvas.h"
#include "app/canvas/ShelfStyle.h"
#include "app/drawer/ChipButton.h"
#include "app/drawer/EmptyShelf.h"
#include "app/drawer/HideToast.h"
#include "core/motion/Motion.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/views/ManualTimeline.h"

#include <QtTest>

using namespace vireko;

// Drives three drawer widgets on a canvas that is never shown as a window. Each test builds its
// own ManualTimeline and Canvas, adds the widget under the canvas root and gives it a frame.
// Pointer events then go in at canvas coordinates, and the callbacks handed to the widget bump
// local counters that the test compares. The clock is moved by the test itself, so the ghost's end
// can be checked without waiting. Slots ending in _data fill the table for the slot of the same
// name, which runs once for each row.
class ToastTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyNoticeTable_data()
    {
        // The column names must match the QFETCH names in emptyNoticeTable, and each row must list
        // its values in this order. An empty button string means that the notice has no button.
        QTest::addColumn<bool>("filtering");
        QTest::addColumn<bool>("claude");
        QTest::addColumn<bool>("folders");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("button");
        QTest::newRow("filters win") << true << true << true << u"No items match these filters."_qs
                                     << u"Clear Filters"_qs;
        QTest::newRow("claude and folders")
            << false << true << true
            << u"Nothing yet. What Claude makes, and new files in your watched folders, will appear here."_qs
            << QString();
        QTest::newRow("claude only") << false << true << false
                                     << u"Nothing yet. Images, pages and documents Claude makes will appear here."_qs
                                     << QString();
        QTest::newRow("folders only") << false << false << true
                                      << u"Nothing yet. New files in your watched folders will appear here."_qs
                                      << QString();
        // Apart from the filter row, this is the one state that offers a button, so it is the row
        // that exercises the second callback.
        QTest::newRow("neither") << false << false << false
                                 << u"Nothing here yet. Watch a folder, or run Claude Code."_qs
                                 << QStringLiteral("Watch a Folder\u2026");
    }
    void emptyNoticeTable()
    {
        QFETCH(bool, filtering);
        QFETCH(bool, claude);
        QFETCH(bool, folders);
        QFETCH(QString, text);
        QFETCH(QString, button);
        int cleared = 0, watched = 0;
        ManualTimeline time;
        Canvas canvas(time);
        canvas.resize(600, 300);
        // The first callback belongs to Clear Filters and the second to Watch a Folder; swapping
        // them would fail the counter checks at the end.
        auto& notice = canvas.root().add<EmptyShelf>([&] { ++cleared; }, [&] { ++watched; });
        notice.setFrame(QRectF(0, 0, 600, 300));
        notice.setState({filtering, claude, folders});
        QCOMPARE(notice.shown().text, text);
        // Both sides are booleans: a null button is expected exactly when the row's title is
        // empty.
        QCOMPARE(notice.button() != nullptr, !button.isEmpty());
        QCOMPARE(notice.accessibleName(), text);
        // Rows without a button are finished here, since everything below dereferences it.
        if (!notice.button()) return;
        QCOMPARE(notice.button()->title(), button);
        canvas.render();
        const QPointF middle = notice.button()->canvasRect().center();
        // The button sits below the text, in the middle.
        QVERIFY(std::abs(middle.x() - 300) < 1);
        canvas.pointerPressed(middle);
        canvas.pointerReleased(middle);
        // Both counters are checked, so a click that ran the wrong action, or both, would fail:
        // the filter row expects 1 and 0, the "neither" row 0 and 1.
        QCOMPARE(cleared, filtering ? 1 : 0);
        QCOMPARE(watched, filtering ? 0 : 1);
    }

    void chipFillFollowsTheHover()
    {
        ManualTimeline time;
        Canvas canvas(time);
        canvas.resize(200, 100);
        int runs = 0;
        auto& chip = canvas.root().add<ChipButton>(QStringLiteral("Clear Filters"), [&] { ++runs; });
        chip.setFrame(QRectF(QPointF(20, 20), chip.idealSize()));
        QCOMPARE(chip.idealSize().height(), 22.0);
        QCOMPARE(chip.fill(), ShelfStyle::chipFill(false));
        canvas.pointerMoved(chip.frame().center());
        QCOMPARE(chip.fill(), ShelfStyle::chipFill(true));
        // The chip starts at y 20 and is 22 high, so it ends at y 42; a pointer at y 90 is off it
        // whatever width the title gives it.
        canvas.pointerMoved(QPointF(190, 90));
        QCOMPARE(chip.fill(), ShelfStyle::chipFill(false));
        // A press released off the button does nothing.
        canvas.pointerPressed(chip.frame().center());
        canvas.pointerReleased(QPointF(190, 90));
        QCOMPARE(runs, 0);
        auto& undo = canvas.root().add<ChipButton>(QStringLiteral("Undo"), [] {}, ChipButton::Look::undo);
        undo.setFrame(QRectF(QPointF(20, 60), undo.idealSize()));
        // At rest the undo look is fully transparent, so only the alpha is compared; the hovered
        // fill is a real colour and is compared whole.
        QCOMPARE(undo.fill().alpha(), 0);
        canvas.pointerMoved(undo.frame().center());
        QCOMPARE(undo.fill(), ShelfStyle::rowSelected());
    }

    void toastSitsAtTheBandsEdge_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::newRow("bottom pill: from the top") << true;
        QTest::newRow("elsewhere: from the bottom") << false;
    }
    void toastSitsAtTheBandsEdge()
    {
        QFETCH(bool, onTop);
        ManualTimeline time;
        Canvas canvas(time);
        canvas.resize(700, 300);
        int undone = 0;
        // The toast gets the canvas's own driver, the same one that is ticked below to finish the
        // slide.
        auto& toast = canvas.root().add<HideToast>(canvas.driver(), [&] { ++undone; });
        toast.setFrame(QRectF(0, 0, 700, 300));
        toast.setOnTop(onTop);
        toast.setMessage(QStringLiteral("Hidden \u201Cplot.png\u201D"));
        canvas.render();
        const QRectF capsule = toast.capsule()->frame();
        QCOMPARE(capsule.height(), 28.0);
        // The capsule keeps 10 from its edge. With a height of 28 in a frame of 300 it covers y 10
        // to 38 on top, or 262 to 290 at the bottom.
        if (onTop)
            QCOMPARE(capsule.top(), 10.0);
        else
            QCOMPARE(capsule.bottom(), 290.0);
        QVERIFY(std::abs(capsule.center().x() - 350) < 1);
        QVERIFY(capsule.width() < 320);
        QCOMPARE(toast.shownText(), QStringLiteral("Hidden \u201Cplot.png\u201D"));

        // Undo runs from the button at the capsule's end.
        const QPointF undo = toast.capsule()->children().front()->canvasRect().center();
        // The button is looked up as the capsule's first child, so putting another child before it
        // would send this click elsewhere. This check catches a target that is not in the right
        // half.
        QVERIFY(undo.x() > capsule.center().x());
        canvas.pointerPressed(undo);
        canvas.pointerReleased(undo);
        QCOMPARE(undone, 1);

        // Going away inside an animation leaves a ghost that slides toward the band's edge and goes.
        {
            // The scope has to be open while the message is cleared, because the change picks up
            // its animation from it; the braces end it before time moves on.
            AnimationScope scope(Animation::easeOut(0.3));
            toast.setMessage(std::nullopt);
        }
        // The capsule is given up at once, while its ghost is still the toast's single child. Code
        // asking for the capsule during the slide therefore gets null.
        QVERIFY(!toast.capsule());
        QCOMPARE(toast.children().size(), std::size_t(1));
        // 0.31 is just past the 0.3 second animation; the tick then lets the driver notice the end
        // and drop the ghost.
        time.advance(0.31);
        canvas.driver().tick();
        QVERIFY(toast.children().empty());
    }

    void longTitlesAreCutInTheMiddle()
    {
        ManualTimeline time;
        Canvas canvas(time);
        canvas.resize(700, 100);
        auto& toast = canvas.root().add<HideToast>(canvas.driver(), [] {});
        toast.setFrame(QRectF(0, 0, 700, 100));
        const QString title = QStringLiteral("a-very-long-screenshot-name-from-the-agent-session-with-details-final-v2.png");
        const QString message = QStringLiteral("Hidden \u201C") + title + QStringLiteral("\u201D");
        toast.setMessage(message);
        canvas.render();
        // The title is long enough to need more than the widest capsule, so the width must stop
        // exactly at the limit.
        QCOMPARE(toast.capsule()->frame().width(), HideToast::maxWidth);
        const QString shown = toast.shownText();
        // Both ends must survive the cut: the opening words with the start of the name, and the
        // file extension with the closing quote. The ellipsis character between them shows that
        // something was left out.
        QVERIFY(shown.startsWith(QStringLiteral("Hidden \u201Ca-")));
        QVERIFY(shown.endsWith(QStringLiteral(".png\u201D")));
        QVERIFY(shown.contains(QChar(0x2026)));
        // Deleting twelve items reads in full.
        toast.setMessage(QStringLiteral("Deleted 12 items"));
        // The same toast is used again, so this also shows that the cut text of the previous
        // message does not linger.
        canvas.render();
        QCOMPARE(toast.shownText(), QStringLiteral("Deleted 12 items"));
    }
};

// A Q_OBJECT class defined in a .cpp needs its generated moc code included after the class, as
// done below; without it the meta-object is missing at link time.
VIREKO_TEST(ToastTest)
#include "ToastTest.moc"
