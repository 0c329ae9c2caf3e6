// The compare controller in virtual time: opening from a thumbnail, settling, closing back into it, the
// phases in between, keys, updates, and the panel's frames.
#include "app/compare/CompareController.h"
#include "app/compare/CompareControllerPort.h"
#include "tests/app/compare/CompareFixtures.h"
#include "tests/support/TestRegistry.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

// Makes the two enums known to Qt's meta-type system, for the columns of keys_data(). The macro
// specialises a Qt template and so has to stand outside any namespace.
Q_DECLARE_METATYPE(vireko::ShelfKey)
Q_DECLARE_METATYPE(vireko::CompareMode)

namespace {

// One layout for all tests. The surface is centred over the drawer (both at x = 756) and ends at
// 580, 44 above it; the thumbnail lies inside the drawer.
const Rect visible(0, 0, 1512, 944);
const Rect drawer(396, 624, 720, 320);
const Rect thumbnail(500, 700, 112, 84);
const Rect surface(336, 32, 840, 548);

QList<CompareEntry> versions(int count, const QString& stem = u"v"_s)
{
    QList<CompareEntry> list;
    // Oldest first, with dates rising by 100, so the newest version has the index count - 1.
    for (int i = 0; i < count; ++i)
        list.append({i, QUrl::fromLocalFile(u"/v/%1%2.png"_s.arg(stem).arg(i)), Date(100.0 * i), {}, {}});
    return list;
}

// A controller whose time moves only in queue.advance(). The queue serves as both its scheduler
// and its clock; queue and decoder are declared before the controller because it is built from
// them.
struct Harness {
    test::VirtualScheduler queue;
    test::PictureDecoder decoder;
    CompareController controller{queue, queue, &decoder};
    // Read through the callback given to open() whenever the controller asks, so a test can move
    // or reset the thumbnail between opening and closing.
    std::optional<Rect> source = thumbnail;
    int changes = 0;

    Harness()
    {
        controller.onChange = [this] { ++changes; };
    }
    void open(int count = 3, const QString& stem = u"v"_s)
    {
        // Registers one picture more than is opened, so that an update which adds a version finds
        // it. Their 40 x 30 grey differs from the 8 x 6 green placeholder.
        for (int i = 0; i < count + 1; ++i)
            decoder.add(QUrl::fromLocalFile(u"/v/%1%2.png"_s.arg(stem).arg(i)),
                        test::filled(40, 30, Qt::gray));
        controller.open(
            u"chart.png"_s, versions(count, stem), visible, drawer, [this] { return source; },
            test::filled(8, 6, Qt::green));
    }
    // There is no panel until an open has been accepted, so this is only for use after open().
    Rect frame() const { return controller.panel()->frame(); }
};

}  // namespace

class CompareControllerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensOutOfTheThumbnailAndSettles()
    {
        Harness h;
        h.open();
        QCOMPARE(h.controller.phase(), CompareController::Phase::opening);
        QCOMPARE(h.controller.surface(), surface);
        // Ordered in, transparent, on the reach frame that also covers the thumbnail.
        QVERIFY(h.controller.isPanelVisible());
        QVERIFY(!h.controller.isOpen());
        // Symmetric about the surface's centre at y = 306: 486 up to -180 and 486 down to 792,
        // which is 8 below the thumbnail's bottom edge at 784.
        QCOMPARE(h.frame(), Rect(304, -180, 904, 972));
        QCOMPARE(h.controller.panel()->view().panelAlpha(), 0.0);
        QVERIFY(h.controller.panel()->view().ignoresMouse());
        // The card starts as wide as the thumbnail, 112 of 840.
        QCOMPARE(h.controller.state().zoom.scale, 112.0 / 840);
        // From centre to centre: 556 - 756 = -200 across, and 306 - 742 = -436 down, where the
        // negative sign means below since this offset counts upwards.
        QCOMPARE(h.controller.state().zoom.offset, (Size{-200, -436}));
        // Twice the surface's longer side, 2 x 840.
        QCOMPARE(h.controller.state().maxPixel(), 1680.0);
        // Opening is not reported yet; the first change comes with the zoom, when isOpen() turns
        // true.
        QCOMPARE(h.changes, 0);

        // Steps to just before and just after 0.05 s, when the transparent panel turns opaque and
        // the zoom begins.
        h.queue.advance(0.049);
        QCOMPARE(h.controller.phase(), CompareController::Phase::opening);
        h.queue.advance(0.002);
        QCOMPARE(h.controller.phase(), CompareController::Phase::zoomingIn);
        QVERIFY(h.controller.isOpen());
        QCOMPARE(h.controller.panel()->view().panelAlpha(), 1.0);
        QCOMPARE(h.changes, 1);

        // Still zooming at 0.391 s in all, settled at 0.411 s.
        h.queue.advance(0.34);
        QCOMPARE(h.controller.phase(), CompareController::Phase::zoomingIn);
        h.queue.advance(0.02);
        QCOMPARE(h.controller.phase(), CompareController::Phase::open);
        // Once settled the panel drops the reach and keeps the surface with 32 around it: 336 - 32
        // = 304 and 840 + 64 = 904. Only now does it take the mouse.
        QCOMPARE(h.frame(), Rect(304, 0, 904, 612));
        QVERIFY(!h.controller.panel()->view().ignoresMouse());
        // Newest first, the stored thumbnail replaced by the decoded newest.
        QCOMPARE(h.controller.state().index(), 2);
    }

    void closesBackIntoWhereTheThumbnailIsNow()
    {
        Harness h;
        h.open();
        h.queue.advance(1);
        // Moved so that its centre is at x = 756, the same as the surface's, which makes the
        // horizontal offset below 0.
        h.source = Rect(700, 700, 112, 84);
        h.controller.close();
        QCOMPARE(h.controller.phase(), CompareController::Phase::closing);
        // isOpen() ends with the call to close(), while the panel stays on screen until the shrink
        // is over.
        QVERIFY(!h.controller.isOpen());
        QVERIFY(h.controller.isPanelVisible());
        QCOMPARE(h.changes, 2);
        QCOMPARE(h.controller.state().zoom.offset, (Size{0, -436}));
        QCOMPARE(h.frame(), CompareGeometry::reach(surface, h.source));
        // A second close changes nothing; an update while closing is ignored.
        h.controller.close();
        h.controller.update(u"Other"_s, versions(4));
        QCOMPARE(h.controller.state().entries().size(), 3);
        QCOMPARE(h.changes, 2);
        h.queue.advance(0.17);
        QCOMPARE(h.controller.phase(), CompareController::Phase::hidden);
        // The entries and images are kept through the shrink, since the card is still drawn, and
        // dropped when it hides.
        QVERIFY(h.controller.state().entries().isEmpty());
        QVERIFY(h.controller.state().images().isEmpty());
        QCOMPARE(h.changes, 3);
        QVERIFY(h.controller.hoverRects(drawer).isEmpty());
    }

    void closingWithoutAThumbnailShrinksToTheCentre()
    {
        Harness h;
        h.open();
        h.queue.advance(1);
        h.source.reset();
        h.controller.close();
        // With no thumbnail to aim for, the card shrinks in place to 0.9, and the rest frame is
        // already large enough for that.
        QCOMPARE(h.controller.state().zoom, (CompareGeometry::Zoom{0.9, {}}));
        QCOMPARE(h.frame(), CompareGeometry::restFrame(surface));
    }

    void closingBeforeTheZoomHidesAtOnce()
    {
        Harness h;
        h.open();
        // Short of the 0.05 s at which the zoom starts, so the panel is still transparent and
        // there is nothing to shrink.
        h.queue.advance(0.03);
        h.controller.close();
        QCOMPARE(h.controller.phase(), CompareController::Phase::hidden);
        QVERIFY(h.controller.state().entries().isEmpty());
        // Only the hiding is reported, because the opening never got as far as its own report.
        QCOMPARE(h.changes, 1);
        // Runs well past the time the zoom would have begun: closing has to cancel that timer, or
        // the hidden viewer would come back.
        h.queue.advance(1);
        QCOMPARE(h.controller.phase(), CompareController::Phase::hidden);
        QCOMPARE(h.queue.pendingTimers(), size_t(0));
    }

    void openingWhileClosingZoomsInAgain()
    {
        Harness h;
        h.open();
        h.queue.advance(1);
        h.controller.close();
        // Part of the way into the shrink, which is over by 0.17 s.
        h.queue.advance(0.1);
        h.source = Rect(900, 700, 112, 84);
        h.open(2, u"w"_s);
        QCOMPARE(h.controller.phase(), CompareController::Phase::opening);
        QCOMPARE(h.controller.panel()->view().panelAlpha(), 0.0);
        QCOMPARE(h.frame(), CompareGeometry::reach(surface, h.source));
        // The card sits on the new thumbnail at once instead of finishing its shrink.
        QCOMPARE(h.controller.panel()->view().cardTransform().m11(), 112.0 / 840);
        // The pending hide is gone: the viewer is not emptied under the new opening.
        h.queue.advance(0.1);
        QCOMPARE(h.controller.state().entries().size(), 2);
        QVERIFY(h.controller.isOpen());
    }

    void openingWhileOpenMovesWithoutZooming()
    {
        Harness h;
        h.open();
        h.queue.advance(1);
        // Leaves step mode and moves the wipe, so the checks below can tell a reset from values
        // that were never touched.
        h.controller.handle(ShelfKey::down);
        h.controller.state().setWipe(0.8);
        h.controller.handle(ShelfKey::left);
        // No pictures are registered for these names, so the decoder answers with nothing;
        // placement, index and title must not depend on a decoded picture.
        h.controller.open(
            u"other.png"_s, versions(4, u"o"_s), Rect(0, 0, 1512, 944), std::nullopt,
            [] { return std::optional(thumbnail); }, QImage());
        // Without a drawer the surface is centred on the screen at (756, 472) and is 640 high
        // instead of 548.
        const Rect centred(336, 152, 840, 640);
        QCOMPARE(h.controller.surface(), centred);
        QCOMPARE(h.frame(), CompareGeometry::restFrame(centred));
        QVERIFY(h.controller.isOpen());
        QVERIFY(!h.controller.panel()->view().ignoresMouse());
        QCOMPARE(h.controller.state().index(), 3);
        QCOMPARE(h.controller.state().mode(), CompareMode::step);
        QCOMPARE(h.controller.state().wipe(), 0.5);
        QCOMPARE(h.controller.state().title(), u"other.png"_s);
    }

    void openNeedsAScreenAndEntries()
    {
        Harness h;
        // Without a screen or without entries, open() returns before it creates the panel.
        h.controller.open(u"x"_s, versions(2), std::nullopt, drawer, {}, QImage());
        h.controller.open(u"x"_s, {}, visible, drawer, {}, QImage());
        QVERIFY(!h.controller.panel());
        h.open();
        h.queue.advance(1);
        // On an open viewer an empty list is ignored as a whole, so the old title stays.
        h.controller.open(u"x"_s, {}, visible, drawer, {}, QImage());
        QCOMPARE(h.controller.state().title(), u"chart.png"_s);
        QVERIFY(h.controller.isOpen());
    }

    void updateWhileOpenAppendsTheNewVersion()
    {
        Harness h;
        h.open(2);
        h.queue.advance(1);
        // The count before the update shows that only the added version is decoded and the two
        // already loaded are kept.
        const int before = h.decoder.decodes;
        h.controller.update(u"chart v3"_s, versions(3));
        // The newest version was on show, at index 1, and the view follows to the new newest.
        QCOMPARE(h.controller.state().index(), 2);
        QCOMPARE(h.controller.state().title(), u"chart v3"_s);
        QCOMPARE(h.decoder.decodes, before + 1);
    }

    void keys_data()
    {
        // Every row starts from a fresh viewer with three versions, at index 2 and in step mode.
        // Up goes through step, difference and wipe; down takes the same ring the other way.
        QTest::addColumn<QList<ShelfKey>>("keys");
        QTest::addColumn<int>("index");
        QTest::addColumn<CompareMode>("mode");
        QTest::addColumn<bool>("closing");
        using K = ShelfKey;
        QTest::newRow("left steps back") << QList{K::left} << 1 << CompareMode::step << false;
        // The index goes 2, 1, 0 and then stays at 0; it does not wrap round to the newest.
        QTest::newRow("left stops at the oldest")
            << QList{K::left, K::left, K::left} << 0 << CompareMode::step << false;
        QTest::newRow("right stops at the newest") << QList{K::right} << 2 << CompareMode::step << false;
        QTest::newRow("up from step is difference") << QList{K::up} << 2 << CompareMode::difference << false;
        QTest::newRow("up twice is wipe") << QList{K::up, K::up} << 2 << CompareMode::wipe << false;
        QTest::newRow("down from step is wipe") << QList{K::down} << 2 << CompareMode::wipe << false;
        QTest::newRow("down three times is step")
            << QList{K::down, K::down, K::down} << 2 << CompareMode::step << false;
        QTest::newRow("escape closes") << QList{K::escape} << 2 << CompareMode::step << true;
        QTest::newRow("space closes") << QList{K::space} << 2 << CompareMode::step << true;
        QTest::newRow("compare key closes") << QList{K::compare} << 2 << CompareMode::step << true;
    }
    void keys()
    {
        QFETCH(QList<ShelfKey>, keys);
        QFETCH(int, index);
        QFETCH(CompareMode, mode);
        QFETCH(bool, closing);
        Harness h;
        h.open();
        h.queue.advance(1);
        for (const ShelfKey key : keys)
            h.controller.handle(key);
        QCOMPARE(h.controller.state().index(), index);
        QCOMPARE(h.controller.state().mode(), mode);
        // Compares both ways, so a row that should stay open fails if its keys close the viewer.
        QCOMPARE(h.controller.phase() == CompareController::Phase::closing, closing);
    }

    void closeButtonOfTheCardCloses()
    {
        Harness h;
        h.open();
        h.queue.advance(1);
        QVERIFY(h.controller.state().onClose);
        h.controller.state().onClose();
        QCOMPARE(h.controller.phase(), CompareController::Phase::closing);
    }

    void hoverRectsBridgeTheDrawerAndTheSurface()
    {
        Harness h;
        h.open();
        // Asked right after open(), so the rectangles already hold while the panel is transparent.
        // The third fills the gap from 580 to 624 across the drawer's width, so the pointer can
        // cross without leaving the hover area.
        const QList<Rect> rects = h.controller.hoverRects(drawer);
        QCOMPARE(rects, (QList<Rect>{drawer, surface, Rect(396, 580, 720, 44)}));
    }

    void actsAsTheShelfModelsComparePort()
    {
        Harness h;
        QTemporaryDir dir;
        const QString thumb = dir.filePath(u"thumb.jpg"_s);
        QVERIFY(test::filled(36, 27, Qt::green).save(thumb));
        std::optional<std::uint32_t> asked;
        // Records which display the port asks for, and returns null so that the fallback is used.
        CompareControllerPort port(h.controller, [&](std::optional<std::uint32_t> display) -> const QScreen* {
            asked = display;
            return nullptr;  // unknown: the primary screen
        });
        port.open(
            versions(3), u"chart.png"_s, [] { return std::optional(thumbnail); }, drawer, 7u, thumb);
        QCOMPARE(asked, std::optional<std::uint32_t>(7));
        QVERIFY(port.isPanelVisible());
        QCOMPARE(h.controller.state().title(), u"chart.png"_s);
        // The decoder has no pictures in this test, so the newest version still shows the stored
        // thumbnail, 36 wide.
        QCOMPARE(h.controller.state().images().value(2).width, 36);
        h.queue.advance(1);
        QVERIFY(port.isOpen());
        port.handle(ShelfKey::left);
        QCOMPARE(port.shownEntry()->id, 1);
        port.update(u"chart v4"_s, versions(4));
        QCOMPARE(h.controller.state().entries().size(), 4);
        port.close();
        QVERIFY(!port.isOpen());
        // A thumbnail that cannot be read leaves no placeholder.
        h.queue.advance(1);
        port.open(versions(2), u"x"_s, {}, std::nullopt, std::nullopt, dir.filePath(u"gone.jpg"_s));
        QVERIFY(!h.controller.state().placeholderURL());
    }

    void panelNeverTakesTheKeyboard()
    {
        Harness h;
        h.open();
        h.queue.advance(1);
        ComparePanel* panel = h.controller.panel();
        // Two separate guards: the flag refuses focus when the window is clicked, the attribute
        // keeps showing it from activating it.
        QVERIFY(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(panel->testAttribute(Qt::WA_ShowWithoutActivating));
        // QTest delivers this click straight to the view, so it covers the widget's own settings;
        // CompareOnXTest clicks through a real server.
        QTest::mouseClick(&panel->view(), Qt::LeftButton, {}, panel->view().rect().center());
        QVERIFY(QGuiApplication::focusWindow() != panel->windowHandle());
        QCOMPARE(panel->view().focusPolicy(), Qt::NoFocus);
    }
};

VIREKO_TEST(CompareControllerTest)
#include "CompareControllerTest.moc"
