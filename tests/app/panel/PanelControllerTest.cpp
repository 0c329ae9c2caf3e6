// The panel controller and the hover detector offscreen, with the pointer and the clock in the test's hand:
// a panel per screen at its place, hover open after the dwell and close after the grace, pass-through and
// key status following the drawer, no timer left at rest, the hot key, and a display-style change.
#include "app/platform/ScreenSpace.h"
#include "tests/app/panel/PanelRig.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QDeadlineTimer>
#include <QtTest>
#include <array>
#include <memory>

using namespace vireko;

class PanelControllerTest : public QObject, test::PanelRig {
    Q_OBJECT
    const DisplayLayout& layout() { return model().layouts().begin()->second; }
    void moveTo(Point p, double at)
    {
        pointer_ = p;
        now_ = at;
        hover_->tick();
    }
    Point hotPoint()
    {
        const Rect zone = layout().hotZone(model().countBadgeWidth());
        return Point{zone.midX(), zone.minY() + zone.height() / 2};
    }
    Point farAway() { return Point{layout().screenFrame().minX() + 5, layout().screenFrame().minY() + 5}; }

private Q_SLOTS:
    void init() { start(); }
    void cleanup() { stop(); }

    void onePanelPerScreenAtItsPlace()
    {
        const auto screens = QGuiApplication::screens();
        QCOMPARE(panels_->panels().size(), std::size_t(screens.size()));
        QCOMPARE(model().layouts().size(), std::size_t(screens.size()));
        QCOMPARE(settings_->displays().size(), std::size_t(screens.size()));
        for (const auto& [id, panel] : panels_->panels()) {
            const DisplayLayout& l = model().layouts().at(id);
            QCOMPARE(panel->geometry(), ScreenSpace::toQt(l.panelFrame()).toAlignedRect());
            QVERIFY(panel->isVisible());
            // At the top edge of its screen, y-down.
            QCOMPARE(panel->geometry().top(), QGuiApplication::primaryScreen()->geometry().top());
            QVERIFY(!panel->takesMouse());
            QVERIFY(!panel->allowsKey());
        }
        // A second sync changes nothing.
        const auto before = model().layouts();
        panels_->syncPanels();
        QCOMPARE(model().layouts(), before);
    }

    void hoverOpensAfterTheDwellAndClosesAfterTheGrace()
    {
        const auto& [display, panel] = *panels_->panels().begin();
        moveTo(hotPoint(), 100);
        QVERIFY(hover_->machine().phase().dwelling());
        QVERIFY(hover_->deadlineArmed());
        QVERIFY(!model().openScreen());

        // The deadline's own step, without further movement.
        const double dwell = panels_->hotDisplay(hotPoint())->dwell;
        QVERIFY(dwell > 0);
        moveTo(hotPoint(), 100 + dwell / 2);
        QVERIFY(!model().openScreen());
        moveTo(hotPoint(), 100 + dwell + 0.001);
        QTRY_COMPARE(model().openScreen(), std::optional(display));
        // Open with the pointer on the hot zone, inside the drawer: it takes the mouse and the keys.
        QVERIFY(panel->takesMouse());
        QVERIFY(panel->allowsKey());
        QVERIFY(hover_->watchingClicks());

        // Outside: the grace runs, then it closes; the panel lets the pointer through again.
        moveTo(farAway(), 101);
        QCOMPARE(model().openScreen(), std::optional(display));
        QVERIFY(hover_->deadlineArmed());
        QVERIFY(!panel->allowsKey());
        moveTo(farAway(), 101 + 0.201);
        QVERIFY(!model().openScreen());
        QVERIFY(!panel->takesMouse());
        QVERIFY(!hover_->watchingClicks());
        moveTo(farAway(), 105);
        QVERIFY(hover_->machine().phase().isClosed());
        // At rest: no timer.
        QVERIFY(!hover_->deadlineArmed());
        moveTo(farAway(), 106);
        QVERIFY(!hover_->deadlineArmed());
    }

    void clickOutsideCloses()
    {
        moveTo(hotPoint(), 100);
        moveTo(hotPoint(), 100.2);
        QTRY_VERIFY(model().openScreen());
        hover_->pressedOutside(2);  // middle button: not a click-outside
        QVERIFY(model().openScreen());
        hover_->pressedOutside(1);
        QVERIFY(!model().openScreen());
    }

    void hotKeyOpensWhereThePointerIsAndKeepsTheKeys()
    {
        const auto& [display, panel] = *panels_->panels().begin();
        pointer_ = farAway();
        hover_->hotkeyPressed();
        QTRY_COMPARE(model().openScreen(), std::optional(display));
        QVERIFY(panel->allowsKey());  // opened by the hot key: keys even with the pointer outside
        hover_->hotkeyPressed();
        QVERIFY(!model().openScreen());
        QVERIFY(!panel->allowsKey());
    }

    void anotherApplicationClosesTheShelf()
    {
        hover_->hotkeyPressed();
        QTRY_VERIFY(model().openScreen());
        hover_->activated(quint32(QCoreApplication::applicationPid()));
        QVERIFY(model().openScreen());
        hover_->activated(std::nullopt);
        QVERIFY(model().openScreen());
        hover_->activated(quint32(QCoreApplication::applicationPid()) + 1);
        QVERIFY(!model().openScreen());
        QVERIFY(hover_->machine().phase().isClosed());
    }

    void styleChangeSinksAppliesAndRises()
    {
        // The virtual notch of a screen without a notch shows at rest: the change leaves first.
        panels_->applyDisplayStyle(DisplayStyleChoice::pill(PillSide::left));
        QVERIFY(panels_->styleChange().isLeaving());
        QVERIFY(model().styleSunk());
        QVERIFY(!panels_->hotDisplay(hotPoint()));
        QTRY_VERIFY(!panels_->styleChange().isLeaving());
        QVERIFY(layout().style().isPill());
        QTRY_VERIFY(!model().styleSunk());

        // Opening during a leave applies the target at once, without arrival.
        panels_->applyDisplayStyle(DisplayStyleChoice::pill(PillSide::right));
        QVERIFY(panels_->styleChange().isLeaving());
        panels_->setOpen(model().layouts().begin()->first);
        QVERIFY(!panels_->styleChange().isLeaving());
        QCOMPARE(layout().style(), DisplayStyle::pill(PillSide::right));
        QVERIFY(!model().styleSunk());
    }

    // The new style rises one frame after it is applied, and one style pulse follows it.
    void anArrivalRisesAndPulsesOnce()
    {
        const int ticks = model().stylePulseTick();
        panels_->applyDisplayStyle(DisplayStyleChoice::pill(PillSide::left));
        QVERIFY(model().styleSunk());
        QTRY_VERIFY_WITH_TIMEOUT(!panels_->styleChange().isLeaving() && !model().styleSunk(), 30000);
        QCOMPARE(model().stylePulseTick(), ticks + 1);
    }

    // An arrival whose style was replaced before it rose does nothing: the newer change keeps the shelf sunk
    // and no pulse comes.
    void aStaleArrivalIsIgnored()
    {
        const std::array<DisplayStyleChoice, 2> styles = {DisplayStyleChoice::pill(PillSide::left),
                                                         DisplayStyleChoice::pill(PillSide::right)};
        bool caught = false;
        for (int attempt = 0; attempt < 20 && !caught; ++attempt) {
            const DisplayStyleChoice& first = styles[attempt % 2];
            const DisplayStyleChoice& second = styles[(attempt + 1) % 2];
            panels_->applyDisplayStyle(first);
            if (!panels_->styleChange().isLeaving()) continue;
            // Wait for the apply; its rise waits one frame behind it.
            QDeadlineTimer deadline(30000);
            while (panels_->styleChange().isLeaving() && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (!model().styleSunk()) {
                // The rise came in the same pass (a loaded machine): try again from the new style.
                QTRY_VERIFY_WITH_TIMEOUT(!model().styleSunk(), 30000);
                continue;
            }
            caught = true;
            const int ticks = model().stylePulseTick();
            panels_->applyDisplayStyle(second);
            QVERIFY(panels_->styleChange().isLeaving());
            // Well past the stale rise's frame: still sunk, no pulse.
            QTest::qWait(100);
            if (panels_->styleChange().isLeaving()) {
                QVERIFY(model().styleSunk());
                QCOMPARE(model().stylePulseTick(), ticks);
            }
            QTRY_VERIFY_WITH_TIMEOUT(!panels_->styleChange().isLeaving() && !model().styleSunk(), 30000);
            QCOMPARE(model().stylePulseTick(), ticks + 1);
        }
        QVERIFY(caught);
    }
};

VIREKO_TEST(PanelControllerTest)
#include "PanelControllerTest.moc"
