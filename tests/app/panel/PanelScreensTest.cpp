// The panel controller with two screens of the test's own: a panel and a layout for each, and a re-sync
// that closes the open drawer itself (its screen unplugged, or the shelf limited to the active display)
// also closes the hover machine, so the next hot key opens the drawer instead of closing it; and the preview
// lowers both panels for its zoom, restores them once it has settled, and counts as inside the open shelf.
#include "tests/app/panel/PanelRig.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace vireko;

namespace {

constexpr std::uint32_t main = 11;
constexpr std::uint32_t side = 22;

PanelController::Screen screen(std::uint32_t display, double x, bool primary)
{
    const Rect frame{x, 0, 1280, 800};
    return {display, QStringLiteral("key-%1").arg(display), QStringLiteral("screen-%1").arg(display), frame,
            frame, PixelSize{1280, 800}, primary};
}

}  // namespace

class PanelScreensTest : public QObject, test::PanelRig {
    Q_OBJECT
    std::vector<PanelController::Screen> screens_;
    // Somewhere in the lower half of a display's screen, away from its hot zone.
    Point on(std::uint32_t display)
    {
        const Rect frame = model().layouts().at(display).screenFrame();
        return {frame.midX(), frame.minY() + 100};
    }

private Q_SLOTS:
    void init()
    {
        screens_ = {screen(main, 0, true), screen(side, 1280, false)};
        start([this] { return screens_; });
    }
    void cleanup() { stop(); }

    // With the shelf on both screens the hot key opens where the pointer is, even on the very top row (the
    // screen's top edge, which a half-open frame leaves out).
    void theHotKeyOnATopRowOpensThatScreen_data()
    {
        QTest::addColumn<std::uint32_t>("display");
        QTest::newRow("main") << main;
        QTest::newRow("side") << side;
    }
    void theHotKeyOnATopRowOpensThatScreen()
    {
        QFETCH(std::uint32_t, display);
        const Rect frame = model().layouts().at(display).screenFrame();
        pointer_ = Point{frame.minX() + 200, frame.maxY()};
        QCOMPARE(panels_->hotkeyTarget(pointer_), std::optional(display));
        hover_->hotkeyPressed();
        QTRY_COMPARE(model().openScreen(), std::optional(display));
    }

    void aPanelAndALayoutPerScreen()
    {
        QCOMPARE(panels_->panels().size(), std::size_t(2));
        QCOMPARE(model().layouts().size(), std::size_t(2));
        QCOMPARE(settings_->displays().size(), std::size_t(2));
        QVERIFY(panels_->panels().at(main)->isVisible());
        QVERIFY(panels_->panels().at(side)->isVisible());
        QVERIFY(!panels_->shownDisplay());
        // The hot key opens where the pointer is.
        pointer_ = on(side);
        hover_->hotkeyPressed();
        QTRY_COMPARE(model().openScreen(), std::optional(side));
    }

    void resyncThatClosesTheDrawerClosesTheHoverMachine_data()
    {
        QTest::addColumn<bool>("unplug");
        QTest::newRow("its screen unplugged") << true;
        QTest::newRow("shelf limited to the main display") << false;
    }
    void resyncThatClosesTheDrawerClosesTheHoverMachine()
    {
        QFETCH(bool, unplug);
        pointer_ = on(side);
        hover_->hotkeyPressed();
        QTRY_COMPARE(model().openScreen(), std::optional(side));
        QVERIFY(hover_->machine().openTarget());
        QVERIFY(hover_->watchingClicks());

        if (unplug)
            screens_.pop_back();
        else
            settings_->edit([](Preferences& p) { p.activeDisplayOnly = true; });
        panels_->syncPanels();
        QVERIFY(!model().openScreen());
        QVERIFY(hover_->machine().phase().isClosed());
        QVERIFY(!hover_->watchingClicks());
        QVERIFY(!hover_->deadlineArmed());
        for (const auto& [id, panel] : panels_->panels()) QVERIFY(!panel->allowsKey());

        // The next hot key opens, on the display that still shows the shelf.
        pointer_ = on(main);
        hover_->hotkeyPressed();
        QTRY_COMPARE(model().openScreen(), std::optional(main));
    }

    void thePreviewLowersThePanelsAndCountsAsInside()
    {
        const QString file = home_.filePath(QStringLiteral("shot.png"));
        test::writeFile(file, test::makePng(64, 48));
        pointer_ = on(main);
        hover_->hotkeyPressed();
        QTRY_COMPARE(model().openScreen(), std::optional(main));

        PreviewController& preview = adapter_->preview();
        preview.show(QUrl::fromLocalFile(file), QStringLiteral("shot.png"), main, {}, {});
        QVERIFY(preview.isOpen());
        QVERIFY(panels_->stack().isLowered(main));
        QVERIFY(panels_->stack().isLowered(side));
        const Rect frame = *preview.panelFrame();
        const Point over{frame.midX(), frame.midY()};
        QVERIFY(panels_->pointerInsideOpen(over, std::nullopt));
        // Back at the shelf's level once the zoom has settled; the preview still counts.
        QTRY_VERIFY_WITH_TIMEOUT(!panels_->stack().isLowered(main), 5000);
        QVERIFY(!panels_->stack().isLowered(side));
        QVERIFY(panels_->pointerInsideOpen(over, std::nullopt));

        preview.close();
        QTRY_VERIFY_WITH_TIMEOUT(!preview.isOpen(), 5000);
        QVERIFY(!panels_->pointerInsideOpen(over, std::nullopt));
        QTRY_VERIFY_WITH_TIMEOUT(!panels_->stack().isLowered(main), 5000);
    }
};

VIREKO_TEST(PanelScreensTest)
#include "PanelScreensTest.moc"
