// The preview controller against a fake window and fake panels on a manual clock: placement, re-centring,
// lowering and raising the shelf's panels, change and settle reports, keys handed back.
#include "core/preview/PreviewController.h"
#include "core/preview/PreviewPlacement.h"
#include "tests/core/display/GeometryCompare.h"
#include "tests/core/shelf/ShelfModelFakes.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;
using vireko::test::ManualClock;
using vireko::test::ManualScheduler;

namespace {

// Records what the controller asks of its window in public fields, which the tests both read and
// write. A test that writes frame_ directly plays a move or resize the controller did not make, so
// frameSets counts only the controller's own placements.
class FakeWindow final : public PreviewWindow {
public:
    bool isVisible() const override { return visible; }
    bool inLiveResize() const override { return liveResize; }
    Rect frame() const override { return frame_; }
    void setFrame(const Rect& frame) override
    {
        frame_ = frame;
        ++frameSets;
    }
    // The screen number asked for is ignored: whichever screen the test has set is the answer, and
    // an empty one stands for no screen at all.
    std::optional<Rect> visibleFrame(std::optional<std::uint32_t>) const override { return screen; }
    void load(const QUrl& file, const QString& title) override
    {
        loaded = file;
        this->title = title;
        // Only the size follows the new content; the origin stays where it was. A retarget can
        // therefore be told apart from a fresh placement by looking at the origin.
        frame_.size = contentSize;
    }
    void present(std::optional<Rect> from, const QString& picture) override
    {
        visible = true;
        ++presents;
        presentedFrom = from;
        this->picture = picture;
    }
    void raiseAboveShelf() override { ++raises; }
    void dismiss(std::optional<Rect> to) override
    {
        dismissedTo = to;
        visible = false;
        // Calls back while the controller is still inside its own close(), so the tests cover that
        // nesting. visible is cleared first, so the controller already finds the window hidden.
        // The pointer is null where a test builds the window without a Rig.
        if (controller) controller->windowWillClose();
    }

    // Not owned. It is filled in after construction because the controller needs the window to
    // exist first.
    PreviewController* controller = nullptr;
    std::optional<Rect> screen = Rect(0, 0, 1440, 900);
    Size contentSize{800, 600};
    Rect frame_;
    bool visible = false;
    bool liveResize = false;
    int frameSets = 0;
    int presents = 0;
    int raises = 0;
    QUrl loaded;
    QString title;
    QString picture;
    std::optional<Rect> presentedFrom;
    std::optional<Rect> dismissedTo;
};

// Lowered panels are kept as a set, so lowering the same panel twice leaves no mark here.
// closeLowersOnce therefore counts the scheduler's pending work instead.
class FakePanels final : public ShelfPanelStack {
public:
    std::vector<Panel> panels() const override { return live; }
    void lower(Panel panel) override { lowered.insert(panel); }
    void restore(Panel panel) override { lowered.erase(panel); }
    std::vector<Panel> live{1, 2};
    std::set<Panel> lowered;
};

// A controller wired to its fakes, with counters for its reports. The controller holds on to the
// clock's scheduler, the window and the panels, so it is declared after them: it is built last of
// these and destroyed before them.
struct Rig {
    // The last constructor argument supplies key code 9, which the "compare key" row of
    // keysHandedBack depends on. A scale above 1 stretches the time the panels stay lowered.
    explicit Rig(double scale = 1)
        : scheduler(clock), controller(window, panels, scheduler, scale, [] { return 9; })
    {
        window.controller = &controller;
        controller.onChange = [this] { ++changes; };
        controller.onSettled = [this] { ++settles; };
        controller.onKey = [this](ShelfKey key) { keys.append(key); };
    }
    // Derives every path from the name: "a.png" is shown from /tmp/a.png with the picture
    // /thumbs/a.png.jpg. The thumbnail's place is passed as a function, so the controller can ask
    // for it again when it closes. Passing nullopt means the thumbnail is nowhere on screen.
    void show(const QString& name, std::optional<Rect> thumb = Rect(100, 800, 60, 40))
    {
        controller.show(
            QUrl::fromLocalFile("/tmp/" + name), name, std::nullopt, [thumb] { return thumb; },
            "/thumbs/" + name + ".jpg");
    }
    ManualClock clock;
    ManualScheduler scheduler;
    FakeWindow window;
    FakePanels panels;
    PreviewController controller;
    int changes = 0;
    int settles = 0;
    QList<ShelfKey> keys;
};

}  // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. Each row builds its own Rig, so no clock time or counter carries over from one row
// to the next.
class PreviewControllerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placement_data()
    {
        QTest::addColumn<Rect>("visible");
        QTest::addColumn<Size>("content");
        QTest::addColumn<Rect>("expected");
        const Rect screen(0, 0, 1440, 900);
        // Centring halves the space left over: (1440 - 800) / 2 = 320 and (900 - 600) / 2 = 150.
        QTest::newRow("smaller keeps its size, centred")
            << screen << Size{800, 600} << Rect(320, 150, 800, 600);
        // Only the side that is too long is cut: 1440 - 80 = 1360 wide, which leaves 40 on either
        // side, while the height keeps its 600.
        QTest::newRow("wider is the visible width less 80")
            << screen << Size{2000, 600} << Rect(40, 150, 1360, 600);
        QTest::newRow("taller is the visible height less 80")
            << screen << Size{800, 1200} << Rect(320, 40, 800, 820);
        QTest::newRow("exactly the limit stays") << screen << Size{1360, 820} << Rect(40, 40, 1360, 820);
        // The visible frame's own origin has to be added in: 1440 + (1920 - 400) / 2 = 2200 and 60
        // + (1020 - 300) / 2 = 420.
        QTest::newRow("second screen, below a dock")
            << Rect(1440, 60, 1920, 1020) << Size{400, 300} << Rect(2200, 420, 400, 300);
    }
    void placement()
    {
        QFETCH(Rect, visible);
        QFETCH(Size, content);
        QFETCH(Rect, expected);
        Rig rig;
        // Screen and content size must be set before show(), which loads the file and places the
        // window in the same call.
        rig.window.screen = visible;
        rig.window.contentSize = content;
        rig.show("a.png");
        QCOMPARE(rig.window.frame_, expected);
        QVERIFY(rig.controller.isOpen());
        QCOMPARE(rig.controller.panelFrame(), std::optional(expected));
    }

    void recentring_data()
    {
        QTest::addColumn<Rect>("resized");
        QTest::addColumn<bool>("live");
        QTest::addColumn<Rect>("expected");
        // Centred 800×600 on 1440×900 sits at (320, 150).
        QTest::newRow("new size moves to the middle")
            << Rect(320, 150, 400, 300) << false << Rect(520, 300, 400, 300);
        // A window within one point of the middle on both axes is left alone, so its fractional
        // origin survives unrounded.
        QTest::newRow("half a point off stays")
            << Rect(320.5, 149.5, 800, 600) << false << Rect(320.5, 149.5, 800, 600);
        QTest::newRow("exactly one point off stays")
            << Rect(321, 150, 800, 600) << false << Rect(321, 150, 800, 600);
        // 1.5 points off on one axis is enough to move the window back to the middle.
        QTest::newRow("more than a point off moves")
            << Rect(321.5, 150, 800, 600) << false << Rect(320, 150, 800, 600);
        QTest::newRow("grown too wide is fitted")
            << Rect(0, 150, 1600, 600) << false << Rect(40, 150, 1360, 600);
        // While the user is dragging an edge the frame belongs to them; moving it would pull the
        // window from under the pointer.
        QTest::newRow("live resize never moves")
            << Rect(320, 150, 400, 300) << true << Rect(320, 150, 400, 300);
    }
    void recentring()
    {
        QFETCH(Rect, resized);
        QFETCH(bool, live);
        QFETCH(Rect, expected);
        Rig rig;
        rig.show("a.png");
        // Written past setFrame, as a resize that came from the window itself.
        rig.window.frame_ = resized;
        rig.window.liveResize = live;
        rig.controller.windowResized();
        QCOMPARE(rig.window.frame_, expected);
    }

    void resizeWhileClosedDoesNothing()
    {
        Rig rig;
        rig.show("a.png");
        rig.controller.close();
        rig.window.frame_ = Rect(0, 0, 400, 300);
        rig.controller.windowResized();
        QCOMPARE(rig.window.frame_, Rect(0, 0, 400, 300));
    }

    void retargetWhileOpen()
    {
        Rig rig;
        rig.show("a.png");
        const Rect placed = rig.window.frame_;
        rig.scheduler.advance(0.3);
        // A different size makes load() change the frame, so the checks below show that the second
        // show leaves the origin alone.
        rig.window.contentSize = {500, 500};
        rig.show("b.pdf");
        QCOMPARE(rig.window.title, QStringLiteral("b.pdf"));
        QCOMPARE(rig.controller.item()->url, QUrl::fromLocalFile("/tmp/b.pdf"));
        QCOMPARE(rig.window.presents, 1);
        // Still the one placement from the first show. Showing another file in an open window
        // loads and raises it, but neither presents nor places it again.
        QCOMPARE(rig.window.frameSets, 1);
        QCOMPARE(rig.window.frame_.origin, placed.origin);
        QCOMPARE(rig.window.raises, 2);
        QCOMPARE(rig.changes, 2);
        // Not lowered again: the first lowering's raise still comes 0.7 s after the first show.
        rig.scheduler.advance(0.41);
        QVERIFY(rig.panels.lowered.empty());
    }

    void zoomsFromTheThumbnail()
    {
        Rig rig;
        rig.show("a.png");
        QCOMPARE(rig.window.presentedFrom, std::optional(Rect(100, 800, 60, 40)));
        QCOMPARE(rig.window.picture, QStringLiteral("/thumbs/a.png.jpg"));
        rig.controller.close();
        // The thumbnail's place is also where the window shrinks back to on closing.
        QCOMPARE(rig.window.dismissedTo, std::optional(Rect(100, 800, 60, 40)));

        Rig off;
        off.show("b.png", std::nullopt);
        QCOMPARE(off.window.presentedFrom, std::nullopt);
        QVERIFY(off.controller.isOpen());
    }

    void shelfLoweredForTheZoom_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("normal") << 1.0;
        QTest::newRow("slow motion") << 4.0;
    }
    void shelfLoweredForTheZoom()
    {
        QFETCH(double, scale);
        Rig rig(scale);
        rig.show("a.png");
        QCOMPARE(rig.panels.lowered, (std::set<ShelfPanelStack::Panel>{1, 2}));
        // A panel made meanwhile is not the lowering's to restore.
        rig.panels.live.push_back(3);
        // The wait is 0.7 s times the scale. At scale 4 that is 2.8 s: the panels are still
        // lowered at 2.79 s and are back at 2.81 s.
        rig.scheduler.advance(0.7 * scale - 0.01);
        QCOMPARE(rig.panels.lowered.size(), std::size_t(2));
        rig.scheduler.advance(0.02);
        QVERIFY(rig.panels.lowered.empty());
        QVERIFY(!rig.controller.shelfLowered());
    }

    void userCloseReportsAndSettles()
    {
        Rig rig;
        rig.show("a.png");
        // Runs past the lowering caused by show(), so the one checked below can only come from the
        // close.
        rig.scheduler.advance(1);
        QVERIFY(rig.panels.lowered.empty());
        rig.changes = 0;
        // The window's own close button.
        rig.window.visible = false;
        // Here the window closes without dismiss(), so the controller learns of it only through
        // windowWillClose and then windowClosed. The first lowers the panels again, and each
        // reports one change.
        rig.controller.windowWillClose();
        QCOMPARE(rig.changes, 1);
        QCOMPARE(rig.panels.lowered.size(), std::size_t(2));
        rig.controller.windowClosed();
        QCOMPARE(rig.changes, 2);
        // No time passes between the two close calls, so 0.69 s falls just short of the 0.7 s wait
        // and the next 0.02 s crosses it. Settling and raising the panels both fall in that last
        // step.
        rig.scheduler.advance(0.69);
        QCOMPARE(rig.settles, 0);
        QCOMPARE(rig.panels.lowered.size(), std::size_t(2));
        rig.scheduler.advance(0.02);
        QCOMPARE(rig.settles, 1);
        QVERIFY(rig.panels.lowered.empty());
        QCOMPARE(rig.controller.panelFrame(), std::nullopt);
    }

    void closeLowersOnce()
    {
        Rig rig;
        rig.show("a.png");
        rig.scheduler.advance(1);
        rig.controller.close();
        QVERIFY(rig.controller.shelfLowered());
        QCOMPARE(rig.panels.lowered.size(), std::size_t(2));
        // windowWillClose came from dismiss; its raise is the one close() scheduled.
        QCOMPARE(rig.scheduler.pending(), std::size_t(1));
        QVERIFY(!rig.controller.isOpen());
        // The item outlives the close, so having an item does not mean the preview is open;
        // isOpen() has to be asked.
        QVERIFY(rig.controller.item().has_value());
    }

    void closeWhenNotOpenDoesNothing()
    {
        Rig rig;
        rig.controller.close();
        QCOMPARE(rig.window.dismissedTo, std::nullopt);
        rig.show("a.png");
        rig.controller.close();
        rig.controller.windowClosed();
        rig.scheduler.advance(2);
        // Wipes the first close's record. The Rig's thumbnail would fill it again if the second
        // close reached dismiss().
        rig.window.dismissedTo.reset();
        const int changes = rig.changes;
        rig.controller.close();  // an item is still set, but the window is closed
        QCOMPARE(rig.window.dismissedTo, std::nullopt);
        QCOMPARE(rig.changes, changes);
        QVERIFY(rig.panels.lowered.empty());
    }

    void showingAgainCancelsTheSettle()
    {
        Rig rig;
        rig.show("a.png");
        rig.controller.close();
        rig.controller.windowClosed();
        // Less than half of the 0.7 s wait has passed, so the settle is still due when the second
        // show arrives. The 2 s that follow would have let it fire.
        rig.scheduler.advance(0.3);
        rig.show("b.png");
        rig.scheduler.advance(2);
        QCOMPARE(rig.settles, 0);
        QVERIFY(rig.controller.isOpen());
        // The window was hidden in between, so this show presents it anew, unlike a retarget while
        // open.
        QCOMPARE(rig.window.presents, 2);
    }

    void noScreenStillShows()
    {
        Rig rig;
        // With no visible frame there is nothing to centre in: the placement is skipped and the
        // window opens with the frame load() left it.
        rig.window.screen.reset();
        rig.show("a.png");
        QCOMPARE(rig.window.frameSets, 0);
        QVERIFY(rig.controller.isOpen());
    }

    void keysHandedBack_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("handled");
        QTest::newRow("space") << 49 << false << true;
        QTest::newRow("escape") << 53 << false << true;
        QTest::newRow("left") << 123 << false << true;
        QTest::newRow("compare key") << 9 << false << true;
        // The same key code as the row for left: the shift modifier alone decides that the window
        // keeps it.
        QTest::newRow("shift left stays with the window") << 123 << true << false;
        QTest::newRow("a letter stays with the window") << 0 << false << false;
    }
    void keysHandedBack()
    {
        QFETCH(int, code);
        QFETCH(bool, shift);
        QFETCH(bool, handled);
        Rig rig;
        rig.show("a.png");
        KeyDown event;
        event.keyCode = code;
        event.shift = shift;
        QCOMPARE(rig.controller.windowKey(event), handled);
        QCOMPARE(rig.keys.size(), handled ? 1 : 0);
        // Without a listener nobody can act on the key, so it is reported as not handled, even for
        // codes that were taken a moment ago.
        rig.controller.onKey = nullptr;
        QVERIFY(!rig.controller.windowKey(event));
    }

    // Built by hand instead of with a Rig, so that the controller can die in the inner scope while
    // its window, panels and scheduler live on. The clock never moves, so the panels can only have
    // been restored by the destructor. Nothing may stay scheduled either, as it would run against
    // a destroyed controller.
    void destroyedControllerRestoresThePanels()
    {
        ManualClock clock;
        ManualScheduler scheduler(clock);
        FakeWindow window;
        FakePanels panels;
        {
            PreviewController controller(window, panels, scheduler, 1);
            controller.show(QUrl::fromLocalFile("/tmp/a.png"), "a", std::nullopt, {}, {});
            QCOMPARE(panels.lowered.size(), std::size_t(2));
        }
        QVERIFY(panels.lowered.empty());
        QCOMPARE(scheduler.pending(), std::size_t(0));
    }

    void transitionFill_data()
    {
        QTest::addColumn<Size>("target");
        QTest::addColumn<Size>("thumbnail");
        QTest::addColumn<Rect>("expected");
        // The larger ratio wins so the target is covered: 120 / 64 = 1.875 beats 90 / 64, giving
        // 120×120. The extra 30 points of height are split evenly, hence y = -15.
        QTest::newRow("square thumbnail into 120x90")
            << Size{120, 90} << Size{64, 64} << Rect(0, -15, 120, 120);
        QTest::newRow("wide thumbnail into a square")
            << Size{100, 100} << Size{200, 100} << Rect(-50, 0, 200, 100);
        QTest::newRow("same aspect") << Size{60, 40} << Size{300, 200} << Rect(0, 0, 60, 40);
        // A target without width has nothing to cover, so the result is an empty rectangle.
        QTest::newRow("empty target") << Size{0, 90} << Size{64, 64} << Rect();
    }
    void transitionFill()
    {
        QFETCH(Size, target);
        QFETCH(Size, thumbnail);
        QFETCH(Rect, expected);
        QCOMPARE(PreviewPlacement::filled(target, thumbnail), expected);
    }
};

// Q_OBJECT in a .cpp file needs its generated moc code included at the end, after the class is
// complete.
VIREKO_TEST(PreviewControllerTest)
#include "PreviewControllerTest.moc"
