// Hover heard by the panels themselves, for sessions where root motion is absent or silent: their input
// regions reach over the hot zone and the open drawer, and a pointer that leaves for a place the server
// cannot follow (XWayland keeps reporting the last place it saw) counts as gone, so the drawer closes.
#include "app/platform/ScreenSpace.h"
#include "tests/app/panel/PanelRig.h"
#include "tests/support/TestRegistry.h"

#include <QMouseEvent>
#include <QtTest>

using namespace vireko;

class PanelHoverRegionTest : public QObject, test::PanelRig {
    Q_OBJECT
    const DisplayLayout& layout() { return model().layouts().begin()->second; }
    NotchPanel& panel() { return *panels_->panels().begin()->second; }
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
    QPoint qt(Point p) { return ScreenSpace::pointToQt(p).toPoint(); }
    void openByHover()
    {
        moveTo(hotPoint(), 100);
        moveTo(hotPoint(), 100 + panels_->hotDisplay(hotPoint())->dwell + 0.001);
        QTRY_VERIFY_WITH_TIMEOUT(model().openScreen().has_value(), 30000);
    }

private Q_SLOTS:
    void init()
    {
        start();
        panels_->pointer = [this] { return PanelController::PointerState{pointer_, false, overNoWindow_}; };
    }
    void cleanup()
    {
        stop();
        overNoWindow_ = false;
    }

    void regionCoversTheHotZoneAndTheOpenDrawer()
    {
        // No root motion here (no X connection): the panels listen themselves.
        QVERIFY(panels_->panelHover());
        QVERIFY(!panel().takesMouse());
        QVERIFY(panel().inputContains(qt(hotPoint())));
        const Rect drawer = panels_->openDrawerRect(layout());
        const Point inDrawer{drawer.midX(), drawer.minY() + 4};
        QVERIFY(!layout().hotZone(model().countBadgeWidth()).contains(inDrawer));
        QVERIFY(!panel().inputContains(qt(inDrawer)));

        openByHover();
        QVERIFY(panel().inputContains(qt(inDrawer)));
        // Closed again: the drawer's part goes, the hot zone stays.
        hover_->suspend();
        QVERIFY(!model().openScreen());
        QVERIFY(!panel().takesMouse());
        QVERIFY(!panel().inputContains(qt(inDrawer)));
        QVERIFY(panel().inputContains(qt(hotPoint())));

        // Where root motion works, the panels let everything through at rest.
        panels_->setPanelHover(false);
        QVERIFY(panel().hoverRegion().empty());
        QVERIFY(!panel().inputContains(qt(hotPoint())));
    }

    void leavingWhereTheServerCannotFollow_data()
    {
        QTest::addColumn<bool>("overNoWindow");
        QTest::addColumn<bool>("closes");
        // XWayland: the pointer went to a Wayland window; the server still says "inside the drawer".
        QTest::newRow("over no window") << true << true;
        // X11: the server knows where it is; it left only for a window of ours above the panel.
        QTest::newRow("over a window") << false << false;
    }
    void leavingWhereTheServerCannotFollow()
    {
        QFETCH(bool, overNoWindow);
        QFETCH(bool, closes);
        openByHover();
        const Rect drawer = panels_->openDrawerRect(layout());
        const Point lastSeen{drawer.midX(), drawer.minY() + 4};
        moveTo(lastSeen, 101);
        QVERIFY(model().openScreen());

        overNoWindow_ = overNoWindow;
        panel().onOver(false);
        moveTo(lastSeen, 101.01);
        moveTo(lastSeen, 101.3);  // past the grace
        QCOMPARE(!model().openScreen().has_value(), closes);
        QCOMPARE(panels_->currentPointer().away, closes);
        if (!closes) return;

        // It comes back: the panel hears it, and the same place counts again.
        panel().onOver(true);
        QVERIFY(!panels_->currentPointer().away);
        openByHover();
        // A report from anywhere else is the server's own news: no longer away.
        panel().onOver(false);
        QVERIFY(panels_->currentPointer().away == panel().inputContains(qt(pointer_)));
        pointer_ = Point{pointer_.x + 300, pointer_.y - 300};
        QVERIFY(!panels_->currentPointer().away);
    }

    // The panel's own events, with no other source of pointer steps: motion starts the dwell and opens,
    // leaving for where the server cannot follow closes after the grace.
    void panelEventsAloneDriveTheShelf()
    {
        QWidget& canvas = panel().canvas();
        // Motion as the window system delivers it; crossings as Qt sends them.
        const auto send = [&](QEvent::Type type) {
            const QPoint local = canvas.mapFromGlobal(ScreenSpace::pointToQt(pointer_)).toPoint();
            if (type == QEvent::MouseMove) {
                QTest::mouseMove(&canvas, local);
            } else {
                QEvent crossing(type);
                QCoreApplication::sendEvent(&canvas, &crossing);
            }
        };
        pointer_ = hotPoint();
        now_ = 100;
        send(QEvent::Enter);
        QVERIFY(hover_->machine().phase().dwelling());
        now_ = 100 + panels_->hotDisplay(hotPoint())->dwell + 0.001;
        send(QEvent::MouseMove);
        QTRY_VERIFY_WITH_TIMEOUT(model().openScreen().has_value(), 30000);

        const Rect drawer = panels_->openDrawerRect(layout());
        pointer_ = Point{drawer.midX(), drawer.minY() + 4};
        now_ = 101;
        send(QEvent::MouseMove);
        QVERIFY(model().openScreen().has_value());
        overNoWindow_ = true;
        send(QEvent::Leave);
        QVERIFY(hover_->deadlineArmed());
        // The grace's own step, from the deadline timer.
        now_ = 101.3;
        // A crossing Qt makes up where its stale cursor meets the canvas changes nothing.
        send(QEvent::Enter);
        QVERIFY(panels_->currentPointer().away);
        QTRY_VERIFY_WITH_TIMEOUT(!model().openScreen().has_value(), 30000);
    }

private:
    bool overNoWindow_ = false;
};

VIREKO_TEST(PanelHoverRegionTest)
#include "PanelHoverRegionTest.moc"
