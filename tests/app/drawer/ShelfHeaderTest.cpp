// The shelf header: its labels, the project cap on the notch but not on pills, the filter chip clearing on a
// click, menus opening on the press with the control's place, and where a menu opens.
#include "app/canvas/Canvas.h"
#include "app/drawer/ShelfHeader.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/views/ManualTimeline.h"

#include <QMenu>
#include <QtTest>

using namespace vireko;

namespace {

// Hosts one ShelfHeader in a 700 by 32 canvas and writes down the callbacks it makes. The actions
// capture this, so a Header has to stay where it was built. The clock is declared before the
// canvas because the canvas is constructed from it.
struct Header {
    explicit Header(bool compact = false) : canvas(time)
    {
        canvas.resize(700, 32);
        ShelfHeader::Actions actions;
        actions.showProjectMenu = [this](const QRectF& r) { opened.push_back({QStringLiteral("project"), r}); };
        actions.showFilterMenu = [this](const QRectF& r) { opened.push_back({QStringLiteral("filter"), r}); };
        actions.showShelfMenu = [this](const QRectF& r) { opened.push_back({QStringLiteral("shelf"), r}); };
        actions.clearFilters = [this] { ++cleared; };
        // The 22 is the leading inset that labels() later reads back as the left edge of the
        // project switcher.
        header = &canvas.root().add<ShelfHeader>(compact, 22, actions);
        header->setFrame(QRectF(0, 0, 700, 32));
    }
    // Renders after each input, so frames and opacities are read from a header that has been drawn
    // with it.
    void apply(const ShelfHeader::Input& in)
    {
        header->apply(in);
        canvas.render();
    }
    ManualTimeline time;
    Canvas canvas;
    ShelfHeader* header;
    // All three menus write to one list, so a test sees the order of openings as well as the
    // rectangle each was given.
    std::vector<std::pair<QString, QRectF>> opened;
    int cleared = 0;
};

}  // namespace

class ShelfHeaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The compact row differs from the first only in its flag: the accessible names must stay the
    // same, and only the trailing margin checked in labels() changes.
    void labels_data()
    {
        QTest::addColumn<bool>("filtering");
        QTest::addColumn<int>("unread");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QString>("filterName");
        QTest::addColumn<QString>("unreadName");
        QTest::newRow("only new") << true << 1 << false << u"Filters, 1 on"_qs << u"1 new"_qs;
        QTest::newRow("compact") << true << 1 << true << u"Filters, 1 on"_qs << u"1 new"_qs;
        QTest::newRow("nothing new") << false << 0 << false << u"Filters"_qs << QString();
    }
    void labels()
    {
        QFETCH(bool, filtering);
        QFETCH(int, unread);
        QFETCH(bool, compact);
        QFETCH(QString, filterName);
        QFETCH(QString, unreadName);
        Header h(compact);
        ShelfHeader::Input in;
        in.filtering = filtering;
        in.activeCount = filtering ? 1 : 0;
        if (filtering) in.chipLabel = QStringLiteral("Only New");
        in.unreadCount = unread;
        h.apply(in);
        QCOMPARE(h.header->filterButton().accessibleName(), filterName);
        // Presence is compared before the label is used. A failed QCOMPARE leaves the test
        // function, so the next line can't dereference a null label. The chip below is handled the
        // same way.
        QCOMPARE(h.header->unreadLabel() != nullptr, unread > 0);
        if (unread > 0) QCOMPARE(h.header->unreadLabel()->accessibleName(), unreadName);
        QCOMPARE(h.header->filterChip() != nullptr, filtering);
        if (filtering) QCOMPARE(h.header->filterChip()->accessibleName(), u"Only New, clear filters"_qs);
        QCOMPARE(h.header->projectSwitcher().accessibleName(), u"Project: All projects"_qs);
        QCOMPARE(h.header->menuButton().accessibleName(), u"Vireko menu"_qs);
        // The controls stand in order along the row, the switcher at the leading inset.
        QCOMPARE(h.header->projectSwitcher().frame().left(), 22.0);
        QVERIFY(h.header->filterButton().frame().right() < h.header->menuButton().frame().left());
        // The trailing margin is 2 when compact and 12 otherwise, so the menu button ends at 698
        // or 688 of the 700.
        QCOMPARE(h.header->menuButton().frame().right(), 700.0 - (compact ? 2 : 12));
    }

    // Runs the same change with and without animation. Positions must agree in both; only the fade
    // of the unread label and the running driver may differ.
    void unreadChangesMoveTheControlsOnlyWhereOpen()
    {
        for (bool open : {true, false}) {
            Header h;
            ShelfHeader::Input in;
            in.animated = open;
            h.apply(in);
            const double filterBefore = h.header->filterButton().frame().left();
            in.unreadCount = 4;
            h.apply(in);
            const double filterAfter = h.header->filterButton().frame().left();
            // The new label pushes nothing left of it; the chip slot stays empty, so only the switcher's room
            // shrinks. The unread label fades in where open, and stands at once elsewhere.
            QCOMPARE(filterAfter, filterBefore);
            QCOMPARE(h.header->unreadLabel()->opacity() < 1, open);
            QCOMPARE(h.canvas.driver().isRunning(), open);
            // Three seconds must be enough for the fade to end. The clock moves first, then the
            // tick lets the driver read the new time, then the render draws it.
            h.time.advance(3);
            h.canvas.driver().tick();
            h.canvas.render();
            QCOMPARE(h.header->unreadLabel()->opacity(), 1.0);
            // A chip arriving without a count change just stands in its place.
            in.chipLabel = QStringLiteral("Only New");
            // Only the chip label is new here and filtering stays false, so the label alone is
            // enough to make a chip. The unread count is still 4, which keeps its label there to
            // compare against.
            h.apply(in);
            QVERIFY(h.header->filterChip()->frame().right() < h.header->unreadLabel()->frame().left());
        }
    }

    // The first input leaves capped untouched and still gets the 180 point limit, so capping is
    // the default and a caller has to switch it off.
    void projectTitleIsCappedOnlyWhenAsked()
    {
        Header h;
        ShelfHeader::Input in;
        in.projectTitle = QStringLiteral("a-project-with-a-remarkably-long-name-that-goes-on-and-on");
        h.apply(in);
        QCOMPARE(h.header->projectSwitcher().frame().width(), 180.0);
        // U+2026 is the ellipsis, so the title was shortened with a mark and not just clipped by
        // the frame.
        QVERIFY(h.header->shownProjectTitle().endsWith(QChar(0x2026)));
        in.capped = false;
        h.apply(in);
        QCOMPARE(h.header->shownProjectTitle(), in.projectTitle);
    }

    void menusOpenOnThePress()
    {
        Header h;
        h.apply({});
        for (Node* control : {&h.header->projectSwitcher(), &h.header->filterButton(), &h.header->menuButton()}) {
            const QPointF at = control->canvasRect().center();
            h.canvas.pointerPressed(at);
            // Open before any release, with the control's place on screen.
            QCOMPARE(h.opened.back().second, control->canvasRect());
            // Released inside the loop so that each control gets a complete press of its own. The
            // count of three after the loop also shows that no release opened a menu a second
            // time.
            h.canvas.pointerReleased(at);
        }
        QCOMPARE(h.opened.size(), std::size_t(3));
        QCOMPARE(h.opened[0].first, u"project"_qs);
        QCOMPARE(h.opened[1].first, u"filter"_qs);
        QCOMPARE(h.opened[2].first, u"shelf"_qs);
    }

    // Unlike the menu controls, the chip acts on the release: the count is still 0 after the press
    // and becomes 1 only when the pointer comes up over it.
    void chipClearsOnAClick()
    {
        Header h;
        ShelfHeader::Input in;
        in.chipLabel = QStringLiteral("2 filters");
        in.filtering = true;
        in.activeCount = 2;
        h.apply(in);
        const QPointF at = h.header->filterChip()->canvasRect().center();
        h.canvas.pointerPressed(at);
        QCOMPARE(h.cleared, 0);
        h.canvas.pointerReleased(at);
        QCOMPARE(h.cleared, 1);
    }

    void closingAMenuEndsTheInteraction()
    {
        QMenu menu;
        menu.addAction(QStringLiteral("Settings\u2026"));
        int ended = 0;
        MenuPopup::open(menu, QRectF(100, 10, 28, 28), nullptr, [&] { ++ended; });
        // Waits with the event loop running, since the menu need not be visible as soon as open()
        // returns.
        QTRY_VERIFY(menu.isVisible());
        QCOMPARE(menu.activeAction(), nullptr);
        // The control ends at 10 + 28 = 38, and a gap of 4 puts the menu at 42.
        QCOMPARE(menu.pos().y(), 42);
        menu.hide();
        QCOMPARE(ended, 1);
        // Once per opening.
        menu.show();
        menu.hide();
        QCOMPARE(ended, 1);
    }

    void menuPlacement_data()
    {
        QTest::addColumn<QRectF>("control");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("top");
        const QRectF screen(0, 0, 1512, 945);
        QTest::newRow("below the control") << QRectF(100, 10, 28, 28) << 200.0 << 42.0;
        // Below the control the menu would run from 882 to 1082, past the screen's 945. It flips
        // to end 4 above the control, at 850 - 4 - 200 = 646.
        QTest::newRow("above when no room below") << QRectF(100, 850, 28, 28) << 200.0 << 850.0 - 4 - 200;
        // The control ends at 0, so the usual gap would give 4; the result is raised to the
        // minimum of 6.
        QTest::newRow("never above the lift") << QRectF(100, -20, 28, 20) << 100.0 << 6.0;
    }
    void menuPlacement()
    {
        QFETCH(QRectF, control);
        QFETCH(double, height);
        QFETCH(double, top);
        QCOMPARE(MenuPopup::top(control, height, QRectF(0, 0, 1512, 945)), top);
    }
};

VIREKO_TEST(ShelfHeaderTest)
#include "ShelfHeaderTest.moc"
