// The session-sidebar arrangement drawn offscreen and driven with pointer events: the row badge, the folded
// caption's count and dot, folding and choosing sessions, the grid's columns beside the sidebar, the divider
// drag and the scroll-top pin.
#include "app/canvas/AnimationScope.h"
#include "app/canvas/Canvas.h"
#include "app/canvas/ShelfStyle.h"
#include "app/drawer/ShelfView.h"
#include "app/items/ResizeCursorArea.h"
#include "app/items/SessionRailNode.h"
#include "app/items/SessionRowNode.h"
#include "app/items/SessionSplitNode.h"
#include "app/items/TurnCaptionNode.h"
#include "app/items/TurnGridNode.h"
#include "app/panel/NotchPanel.h"
#include "core/display/StripScroll.h"
#include "core/motion/Motion.h"
#include "core/motion/Spring.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/views/DrawerFixture.h"
#include "tests/support/views/ManualTimeline.h"
#include "tests/support/views/RailFixture.h"

#include <QPainter>
#include <QtTest>

using namespace vireko;

namespace {

// Whether the picture holds pixels close to the accent colour (the dots).
bool hasAccent(const QImage& image, const QRectF& area = QRectF())
{
    const QColor a = ShelfStyle::accent();
    const QRect r = area.isNull() ? image.rect() : area.toAlignedRect().intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - a.red()) < 12 && std::abs(c.green() - a.green()) < 12 &&
                std::abs(c.blue() - a.blue()) < 12)
                return true;
        }
    return false;
}

struct Rail {
    explicit Rail(double width = 720, RailState s = RailFixture::state(Date(802008000.0)))
        : canvas(time), state(s)
    {
        canvas.resize(int(width), 400);
        RailActions a;
        a.toggleFold = [this](const QString& id) { folds.append(id); };
        a.selectSession = [this](const QString& id) { sessions.append(id); };
        a.clearSelection = [this] { ++cleared; };
        a.setSidebarWidth = [this](double w) { widths.append(w); };
        a.setRailColumns = [this](int n) { columns.append(n); };
        rail = &canvas.root().add<SessionRailNode>(a);
        rail->setFrame(QRectF(0, 0, width, 400));
        rail->apply(state);
        canvas.render();
    }
    void apply()
    {
        rail->apply(state);
        canvas.render();
    }
    QPointF strip() const { return rail->handle().canvasRect().center(); }
    ManualTimeline time;
    Canvas canvas;
    RailState state;
    SessionRailNode* rail;
    QStringList folds, sessions;
    QList<double> widths;
    QList<int> columns;
    int cleared = 0;
};

Turn turnOf(int items, const QString& id = QStringLiteral("p1"))
{
    QList<ShelfItem> list;
    for (int i = 0; i < items; ++i)
        list.append(RailFixture::item(id + QString::number(i), u"s1"_qs, id, Date()));
    return Turn(id, Prompt{id, u"s1"_qs, Date(), u"Draw it"_qs}, list);
}

QImage draw(Node& node, QSizeF size)
{
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter p(&image);
    node.setFrame(QRectF(QPointF(), size));
    node.paint(p);
    return image;
}

}  // namespace

class SessionRailTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowBadgeOnlyWithUnread_data()
    {
        QTest::addColumn<int>("unread");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("250") << 250;
    }
    void rowBadgeOnlyWithUnread()
    {
        QFETCH(int, unread);
        const RailState s = RailFixture::state(Date(802008000.0));
        SessionRowNode row(s.groups[0], unread, false, s.now, s.zone, {});
        const QImage image = draw(row, QSizeF(180, SessionRowNode::height()));
        QCOMPARE(row.showsBadge(), unread > 0);
        QCOMPARE(hasAccent(image), unread > 0);
        QCOMPARE(row.titleFont().weight(), unread > 0 ? QFont::DemiBold : ShelfStyle::rowFont().weight());
        // A long title gives way to the badge, which keeps its size.
        QVERIFY(row.textCut());
    }

    void rowTexts()
    {
        const RailState s = RailFixture::state(Date(802008000.0));
        // The third session has no name: its folder label is the title; the watched folder has no context.
        SessionRowNode unnamed(s.groups[2], 0, false, s.now, s.zone, {});
        QCOMPARE(unnamed.title(), u"notes"_qs);
        SessionRowNode first(s.groups[0], 0, false, s.now, s.zone, {});
        QCOMPARE(first.detailLine(), u"atlas · main · 11:00"_qs);
        SessionRowNode folder(s.groups[3], 0, false, s.now, s.zone, {});
        QVERIFY(!folder.detailLine().contains(u"·"_qs));
        // One button, reported selected while it is the current session.
        SessionRowNode chosen(s.groups[0], 0, true, s.now, s.zone, {});
        QVERIFY(chosen.isAccessibleSelected());
        QVERIFY(!first.isAccessibleSelected());
    }

    void captionCountAndDot_data()
    {
        QTest::addColumn<bool>("folded");
        QTest::addColumn<bool>("dot");
        QTest::newRow("open with new items") << false << true;
        QTest::newRow("folded, none new") << true << false;
        QTest::newRow("folded, one new") << true << true;
    }
    void captionCountAndDot()
    {
        QFETCH(bool, folded);
        QFETCH(bool, dot);
        TurnCaptionNode open(turnOf(3), false, false, {});
        TurnCaptionNode caption(turnOf(3), folded, dot, {});
        const QImage image = draw(caption, QSizeF(400, 13));
        draw(open, QSizeF(400, 13));
        QCOMPARE(hasAccent(image), folded && dot);
        // The count adds to the button's width only while folded.
        QCOMPARE(caption.buttonRect().width() > open.buttonRect().width(), folded);
        QCOMPARE(caption.accessibleName(), u"Draw it, 3 items"_qs);
        // What the button reads out after its name.
        QCOMPARE(caption.accessibleValue(), folded ? u"Collapsed"_qs : u"Expanded"_qs);
        QCOMPARE(caption.accessibleHint(), folded ? u"Expands the section"_qs : u"Collapses the section"_qs);
    }

    void captionReadOutThroughTheCanvas()
    {
        Turn t = turnOf(3);
        t.prompt->text = u"Plot %2 and %1"_qs;
        ManualTimeline time{10};
        Canvas canvas(time);
        canvas.resize(400, 40);
        auto& caption = canvas.root().add<TurnCaptionNode>(t, true, false, std::function<void()>{});
        caption.setFrame(QRectF(0, 0, 400, 13));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&canvas);
        QAccessibleInterface* found = nullptr;
        for (int i = 0; face && i < face->childCount(); ++i)
            if (face->child(i)->role() == QAccessible::Button) found = face->child(i);
        QVERIFY(found);
        QCOMPARE(found->text(QAccessible::Name), u"Plot %2 and %1, 3 items"_qs);
        QCOMPARE(found->text(QAccessible::Value), u"Collapsed"_qs);
        QCOMPARE(found->text(QAccessible::Description), u"Expands the section"_qs);
    }

    void longCaptionIsCut()
    {
        Turn t = turnOf(2);
        t.prompt->text = QString(200, u'w');
        TurnCaptionNode caption(t, true, false, {});
        draw(caption, QSizeF(200, 13));
        QVERIFY(caption.textCut());
        QCOMPARE(caption.buttonRect().width(), 200.0);
        TurnCaptionNode shortOne(turnOf(2), true, false, {});
        draw(shortOne, QSizeF(200, 13));
        QVERIFY(!shortOne.textCut());
    }

    void clicksFoldAndChoose()
    {
        Rail r;
        TurnGridNode* grid = r.rail->grid();
        QVERIFY(grid);
        TurnCaptionNode* first = grid->captions().front();
        const QPointF at = first->canvasRect().topLeft() + QPointF(5, 6);
        r.canvas.pointerPressed(at);
        r.canvas.pointerReleased(at);
        QCOMPARE(r.folds, QStringList{u"p3"_qs});
        // The hairline beyond the button takes no click.
        const QPointF line = first->canvasRect().topRight() + QPointF(-3, 6);
        r.canvas.pointerPressed(line);
        r.canvas.pointerReleased(line);
        QCOMPARE(r.folds.size(), 1);

        SessionRowNode* second = r.rail->split().sidebar().rows()[1];
        r.canvas.pointerPressed(second->canvasRect().center());
        r.canvas.pointerReleased(second->canvasRect().center());
        QCOMPARE(r.sessions, QStringList{u"s2"_qs});
        QVERIFY(r.rail->split().sidebar().rows()[0]->selected());
    }

    // A sideways notch or swipe leaves the vertical grid where it is, pinned to its top.
    void aSidewaysTurnLeavesTheGridAlone_data()
    {
        QTest::addColumn<QPointF>("pixels");
        QTest::addColumn<QPoint>("notches");
        QTest::newRow("notch") << QPointF() << QPoint(-120, 0);
        QTest::newRow("touchpad") << QPointF(-30, 0) << QPoint(-90, 0);
    }
    void aSidewaysTurnLeavesTheGridAlone()
    {
        QFETCH(QPointF, pixels);
        QFETCH(QPoint, notches);
        Rail r;
        r.canvas.wheelAt(r.rail->grid()->canvasRect().center(), pixels, notches);
        QVERIFY(r.rail->grid()->pin().pinned());
        QCOMPARE(r.rail->grid()->offset(), 0.0);
        // The same turn downwards does scroll it.
        QVERIFY(r.canvas.wheelAt(r.rail->grid()->canvasRect().center(), QPointF(pixels.y(), pixels.x()),
                                 QPoint(notches.y(), notches.x())));
        QVERIFY(!r.rail->grid()->pin().pinned());
    }

    void choosingAnotherSessionReplacesTheGrid()
    {
        Rail r;
        QVERIFY(r.canvas.wheelAt(r.rail->grid()->canvasRect().center(), QPointF(), QPoint(0, -120)));
        QVERIFY(!r.rail->grid()->pin().pinned());
        r.state.currentID = u"s2"_qs;
        r.apply();
        // A fresh grid: pinned at its top again.
        QVERIFY(r.rail->grid()->pin().pinned());
        QCOMPARE(r.rail->grid()->offset(), 0.0);
        QCOMPARE(r.rail->grid()->groupID(), u"s2"_qs);
        QVERIFY(r.rail->split().sidebar().rows()[1]->selected());
        r.state.groups.clear();
        r.state.currentID.reset();
        r.apply();
        QVERIFY(!r.rail->grid());
        QVERIFY(r.rail->split().sidebar().rows().empty());
    }

    void columnsBesideTheSidebar_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("sidebar");
        QTest::addColumn<int>("columns");
        QTest::newRow("183") << 183.0 << 183.0 << 3;
        QTest::newRow("184") << 184.0 << 184.0 << 2;
        QTest::newRow("wider than the maximum") << 600.0 << 519.0 << 1;
    }
    void columnsBesideTheSidebar()
    {
        QFETCH(double, stored);
        QFETCH(double, sidebar);
        QFETCH(int, columns);
        RailState s = RailFixture::state(Date(802008000.0));
        s.railSidebar = stored;
        Rail r(720, s);  // 692 inside the side insets
        QCOMPARE(r.rail->railLayout().sidebar, sidebar);
        QCOMPARE(r.columns, QList<int>{columns});
        // The grid's tiles lie in that many columns.
        const auto& tiles = r.rail->grid()->tiles();
        QSet<double> xs;
        for (Node* t : tiles)
            xs.insert(t->canvasRect().x());
        QCOMPARE(int(xs.size()), columns);
        QVERIFY(r.widths.isEmpty());
    }

    void dividerDrag_data()
    {
        QTest::addColumn<double>("dx");
        QTest::addColumn<QList<double>>("stored");
        QTest::newRow("click without movement") << 0.0 << QList<double>{};
        QTest::newRow("widen") << 50.0 << QList<double>{230.0};
        QTest::newRow("past the maximum") << 900.0 << QList<double>{519.0};
        QTest::newRow("past the base") << -300.0 << QList<double>{180.0};
    }
    void dividerDrag()
    {
        QFETCH(double, dx);
        QFETCH(QList<double>, stored);
        Rail r;
        const QPointF start = r.strip();
        r.canvas.pointerPressed(start);
        // Several moves, one write at the end; the sidebar follows the drag meanwhile.
        for (double f : {0.25, 0.5, 1.0}) {
            r.canvas.pointerMoved(start + QPointF(dx * f, 40));
            r.canvas.render();
        }
        QVERIFY(r.widths.isEmpty());
        if (dx != 0) QCOMPARE(r.rail->railLayout().sidebar, stored.front());
        QCOMPARE(r.canvas.cursor().shape(), Qt::SplitHCursor);
        r.canvas.pointerReleased(start + QPointF(dx, 40));
        QCOMPARE(r.widths, stored);
        QVERIFY(!r.rail->drag().active());
    }

    void droppedWidthStays()
    {
        Rail r;
        const QPointF start = r.strip();
        r.canvas.pointerPressed(start);
        r.canvas.pointerMoved(start + QPointF(60, 0));
        r.canvas.pointerReleased(start + QPointF(60, 0));
        r.canvas.render();
        QCOMPARE(r.rail->railLayout().sidebar, 240.0);
        // The model publishes the stored width (as after a restart): it is shown as is.
        r.state.railSidebar = 240;
        r.apply();
        QCOMPARE(r.rail->railLayout().sidebar, 240.0);
        QCOMPARE(r.rail->handle().frame().x(), 14 + 240 - 4.0);
    }

    void pinAndScroll()
    {
        Rail r;
        TurnGridNode* grid = r.rail->grid();
        QVERIFY(grid->contentHeight() > grid->frame().height());
        QVERIFY(grid->pin().pinned());
        const QPointF inside = grid->canvasRect().center();
        QVERIFY(r.canvas.wheelAt(inside, QPointF(), QPoint(0, -120)));
        QVERIFY(!grid->pin().pinned());
        QCOMPARE(grid->offset(), 24.0);
        // Arrivals while unpinned keep the place.
        r.state.groups[0].turns[0].items.prepend(RailFixture::item(u"new"_qs, u"s1"_qs, u"p3"_qs, Date()));
        r.apply();
        QCOMPARE(grid->offset(), 24.0);
        // Closing the drawer sets the pin and goes back to the top.
        r.state.open = false;
        r.apply();
        QVERIFY(grid->pin().pinned());
        QCOMPARE(grid->offset(), 0.0);
    }

    // A long session makes tiles only near the view: scrolling and a selection far down bring theirs in
    // (readable by accessibility), and those far behind are dropped.
    void tilesAreMadeOnlyNearTheView()
    {
        RailState s = RailFixture::state(Date(802008000.0));
        s.groups[0].turns[0] = turnOf(120, u"p3"_qs);
        s.selectedItemID.reset();
        Rail r(720, s);
        TurnGridNode* grid = r.rail->grid();
        const QRectF view = grid->canvasRect();
        const auto names = [&] {
            QStringList out;
            for (Node* n : grid->tiles())
                out.append(n->accessibleName());
            return out;
        };
        const auto inView = [&] {
            int n = 0;
            for (Node* tile : grid->tiles())
                if (tile->canvasRect().intersects(view)) ++n;
            return n;
        };
        const auto readable = [&](const QString& name) {
            for (Node* n : r.canvas.accessibleNodes())
                if (n->accessibleName() == name) return true;
            return false;
        };
        QVERIFY(grid->contentHeight() > 6 * view.height());
        QVERIFY(!grid->tiles().empty());
        QVERIFY2(grid->tiles().size() < 60, qPrintable(QString::number(grid->tiles().size())));
        QVERIFY(names().contains(u"p30.png"_qs));
        QVERIFY(!names().contains(u"p3119.png"_qs));
        for (Node* tile : grid->tiles())
            QVERIFY(tile->canvasRect().top() < view.bottom() + TurnGridNode::farViews * view.height());
        const int full = inView();
        QVERIFY(full >= 4);

        // The wheel brings the tiles of the new place in, a full view of them.
        for (int i = 0; i < 40; ++i)
            QVERIFY(r.canvas.wheelAt(view.center(), QPointF(), QPoint(0, -120)));
        r.canvas.render();
        QVERIFY(grid->offset() > view.height());
        QVERIFY(inView() >= full);

        // The selection far down is scrolled to, and its tile is there at once.
        r.state.selectedItemID = u"p3119"_qs;
        r.rail->apply(r.state);
        QVERIFY(names().contains(u"p3119.png"_qs));
        for (Node* tile : grid->tiles())
            if (tile->accessibleName() == u"p3119.png"_qs) QVERIFY(view.contains(tile->canvasRect()));
        r.canvas.render();
        QVERIFY(readable(u"p3119.png"_qs));
        QVERIFY(!names().contains(u"p30.png"_qs));
        QVERIFY(!readable(u"p30.png"_qs));
        QVERIFY(inView() >= full - 4);
    }

    void selectionReleasesThePin()
    {
        Rail r;
        TurnGridNode* grid = r.rail->grid();
        r.state.selectedItemID = u"e2"_qs;  // the earlier turn, below the fold of the view
        r.apply();
        QVERIFY(!grid->pin().pinned());
        QVERIFY(grid->offset() > 0);
        // An item of a folded section releases the pin without scrolling.
        Rail folded;
        folded.state.selectedItemID = u"p2-1"_qs;
        folded.apply();
        QVERIFY(!folded.rail->grid()->pin().pinned());
        QCOMPARE(folded.rail->grid()->offset(), 0.0);
    }

    // A newly selected tile is brought into view by the least move: below the view it ends on the bottom edge,
    // above it on the top edge, and one already in view leaves the grid where it is.
    void selectionScrollsByTheLeastAmount()
    {
        Rail r;
        TurnGridNode* grid = r.rail->grid();
        // Plain tiles carry their item's title as their name.
        const auto tile = [&](const QString& id) -> QRectF {
            for (Node* n : grid->tiles())
                if (n->accessibleName() == id + u".png"_qs) return n->canvasRect();
            return {};
        };
        const QRectF view = grid->canvasRect();
        r.state.selectedItemID = u"e2"_qs;
        r.apply();
        QVERIFY(grid->offset() > 0);
        QCOMPARE(tile(u"e2"_qs).bottom(), view.bottom());
        const double below = grid->offset();
        // Another tile in view: nothing moves.
        QString inView;
        for (Node* n : grid->tiles())
            if (n->accessibleName() != u"e2.png"_qs && view.contains(n->canvasRect()))
                inView = n->accessibleName().chopped(4);
        QVERIFY(!inView.isEmpty());
        r.state.selectedItemID = inView;
        r.apply();
        QCOMPARE(grid->offset(), below);
        // The first tile, above the view now: it comes to the top edge.
        r.state.selectedItemID = u"p3-1"_qs;
        r.apply();
        QCOMPARE(tile(u"p3-1"_qs).top(), view.top());
        QVERIFY(grid->offset() < below);
    }

    void tapOnEmptySpaceClears()
    {
        Rail r;
        TurnGridNode* grid = r.rail->grid();
        Node* first = grid->tiles().front();
        Node* second = grid->tiles()[1];
        const QPointF gap((first->canvasRect().right() + second->canvasRect().left()) / 2,
                          first->canvasRect().center().y());
        r.canvas.pointerPressed(gap);
        r.canvas.pointerReleased(gap);
        QCOMPARE(r.cleared, 1);
    }

    void captionMenu_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("folded");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("open prompt") << u"p1"_qs << false
                                     << QStringList{u"Collapse"_qs, u"Delete Prompt’s Items"_qs};
        QTest::newRow("folded earlier")
            << u"earlier:s1"_qs << true << QStringList{u"Expand"_qs, u"Delete These Items"_qs};
        QTest::newRow("folder's files")
            << u"earlier:folder:/w"_qs << false << QStringList{u"Collapse"_qs, u"Delete These Items"_qs};
    }
    void captionMenu()
    {
        QFETCH(QString, id);
        QFETCH(bool, folded);
        QFETCH(QStringList, titles);
        QCOMPARE(TurnCaptionNode::menuTitles(Turn(id, std::nullopt, {}), folded), titles);
    }

    void stripRegistersItsCursorArea()
    {
        ManualTimeline time;
        Canvas canvas(time);
        canvas.resize(720, 400);
        ResizeCursorTracker tracker;
        auto& rail = canvas.root().add<SessionRailNode>(RailActions{}, RailTileFactory{}, &tracker);
        rail.setFrame(QRectF(0, 0, 720, 400));
        rail.apply(RailFixture::state(Date(802008000.0)));
        canvas.render();
        QVERIFY(tracker.handle());
        const QPointF strip = rail.handle().canvasRect().center();
        tracker.pointerEvent(ResizeCursorTracker::Event::move, strip, &canvas);
        QVERIFY(tracker.showsResizeCursor());
        // 5 pt right of the hairline's middle lies outside the 9-pt strip.
        tracker.pointerEvent(ResizeCursorTracker::Event::move, strip + QPointF(5, 0), &canvas);
        QVERIFY(!tracker.showsResizeCursor());
    }

    void splitCursorOverTheDividerOfTheDrawer()
    {
        // The drawer as the panel shows it, with the pointer moved by the window system.
        ManualTimeline time;
        NotchPanel panel(DrawerFixture::display, time, nullptr);
        const DisplayLayout layout = DrawerFixture::notch();
        const Rect frame = layout.panelFrame();
        panel.place(QRect(0, 0, int(frame.width()), int(frame.height())));
        SessionRailNode* rail = nullptr;
        ShelfViewHooks hooks;
        hooks.content.arrangement = [&rail](ShelfLayoutKind) {
            auto made = std::make_unique<SessionRailNode>(RailActions{});
            made->apply(RailFixture::state(Date(802008000.0)));
            rail = made.get();
            return made;
        };
        auto& view =
            panel.canvas().root().add<ShelfView>(panel.canvas().driver(), DrawerFixture::display, hooks);
        ShelfViewInput in = DrawerFixture::open(layout);
        in.groupsEmpty = false;
        view.apply(in);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.canvas().render();
        QVERIFY(rail);
        Canvas& canvas = panel.canvas();
        const QPoint strip = rail->handle().canvasRect().center().toPoint();
        const QPoint row = rail->split().sidebar().rows()[0]->canvasRect().center().toPoint();

        QTest::mouseMove(&canvas, row);
        QCOMPARE(canvas.cursor().shape(), Qt::ArrowCursor);
        QTest::mouseMove(&canvas, strip);
        QCOMPARE(canvas.cursor().shape(), Qt::SplitHCursor);
        QTest::mouseMove(&canvas, row);
        QCOMPARE(canvas.cursor().shape(), Qt::ArrowCursor);
        // A drag that began on the strip keeps the cursor far from it, until the button comes up.
        QTest::mouseMove(&canvas, strip);
        QTest::mousePress(&canvas, Qt::LeftButton, {}, strip);
        QTest::mouseMove(&canvas, strip + QPoint(200, 60));
        QCOMPARE(canvas.cursor().shape(), Qt::SplitHCursor);
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, strip + QPoint(200, 60));
        QCOMPARE(canvas.cursor().shape(), Qt::ArrowCursor);
    }

    void tilesAreMadeAgainOnlyForChanges()
    {
        ManualTimeline time;
        Canvas canvas(time);
        canvas.resize(720, 400);
        int made = 0;
        const RailTileFactory plain = plainTiles();
        RailTileFactory counting = [&made, plain](const ShelfItem& item, QSizeF size,
                                                  const RailTileLook& look) {
            ++made;
            return plain(item, size, look);
        };
        auto& rail = canvas.root().add<SessionRailNode>(RailActions{}, counting);
        rail.setFrame(QRectF(0, 0, 720, 400));
        RailState s = RailFixture::state(Date(802008000.0));
        rail.apply(s);
        canvas.render();
        const int first = made;
        QVERIFY(first > 0);
        // Another session's new unread count changes nothing in this grid.
        s.unread[u"s2"_qs] = 4;
        rail.apply(s);
        canvas.render();
        QCOMPARE(made, first);
        s.selectedItemID = u"p3-1"_qs;
        rail.apply(s);
        QVERIFY(made > first);
    }

    void foldMovesTheSectionsBelow_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("scoped");
        QTest::addColumn<bool>("moves");
        QTest::newRow("open drawer, inside the fold's animation") << true << true << true;
        QTest::newRow("open drawer, no animation") << true << false << false;
        QTest::newRow("another display's drawer") << false << true << false;
    }
    void foldMovesTheSectionsBelow()
    {
        QFETCH(bool, open);
        QFETCH(bool, scoped);
        QFETCH(bool, moves);
        Rail r;
        r.state.open = open;
        r.apply();
        TurnGridNode* grid = r.rail->grid();
        const double from = grid->captions()[1]->canvasRect().top();
        const Animation motion = Motion::itemChange();
        const double start = r.time.now();
        r.state.collapsed.ids.insert(u"p3"_qs);
        {
            std::optional<AnimationScope> scope;
            if (scoped) scope.emplace(motion);
            r.rail->apply(r.state);
        }
        // The folded section's tiles are gone at once (their pictures fade where they were).
        for (Node* tile : grid->tiles())
            QVERIFY(!tile->accessibleName().startsWith(u"p3-"_qs));
        r.time.advance(0.04);
        r.canvas.render();
        // A change without animation in the middle (another item's dot) leaves the motion running.
        r.state.dots.insert(u"e1"_qs);
        r.rail->apply(r.state);
        r.time.advance(0.04);
        r.canvas.render();
        const double mid = grid->captions()[1]->canvasRect().top();
        const double chevron = grid->captions()[0]->chevronTurn();
        r.time.advance(3);
        r.canvas.render();
        const double to = grid->captions()[1]->canvasRect().top();
        QVERIFY(to < from - 100);
        QCOMPARE(grid->captions()[0]->chevronTurn(), 1.0);
        if (!moves) {
            QCOMPARE(mid, to);
            QCOMPARE(chevron, 1.0);
            return;
        }
        // The section below rises, and the chevron turns, on the change's own spring.
        const Spring rise(motion.spring, from, to, 0, start);
        QVERIFY(std::abs(mid - rise.position(start + 0.08)) < 0.01);
        QVERIFY(mid < from && mid > to);
        const Spring turn(motion.spring, 0, 1, 0, start);
        QVERIFY(std::abs(chevron - turn.position(start + 0.08)) < 1e-6);

        // Unfolding fades the section's tiles in where they belong.
        r.state.collapsed.ids.erase(u"p3"_qs);
        {
            AnimationScope scope(motion);
            r.rail->apply(r.state);
        }
        r.time.advance(0.05);
        r.canvas.render();
        const auto shownOpacity = [grid] {
            double least = 1;
            for (Node* tile : grid->tiles())
                if (tile->accessibleName().startsWith(u"p3-"_qs))
                    least = std::min(least, tile->parent()->opacity());
            return least;
        };
        QVERIFY(shownOpacity() > 0 && shownOpacity() < 1);
        r.time.advance(3);
        r.canvas.render();
        QCOMPARE(shownOpacity(), 1.0);
        QCOMPARE(grid->captions()[1]->canvasRect().top(), from);
    }

    void newColumnCountMovesTheTiles()
    {
        RailState s = RailFixture::state(Date(802008000.0));
        s.railSidebar = 183;
        Rail r(720, s);
        TurnGridNode* grid = r.rail->grid();
        QCOMPARE(r.columns, QList<int>{3});
        // In the grid's own place, which follows the sidebar.
        const auto at = [grid] {
            return grid->tiles()[2]->canvasRect().topLeft() - grid->canvasRect().topLeft();
        };
        const QPointF from = at();
        const double start = r.time.now();
        // On any display: the spring belongs to the column count, not to the open drawer.
        r.state.open = false;
        r.state.railSidebar = 184;
        r.rail->apply(r.state);
        r.time.advance(0.1);
        r.canvas.render();
        QCOMPARE(r.columns, (QList<int>{3, 2}));
        const QPointF mid = at();
        r.time.advance(3);
        r.canvas.render();
        const QPointF to = at();
        QVERIFY(to.x() < from.x() && to.y() > from.y());  // the third tile starts the second row
        const SpringParameters fold = Motion::foldSpring().spring;
        QVERIFY(std::abs(mid.x() - Spring(fold, from.x(), to.x(), 0, start).position(start + 0.1)) < 0.01);
        QVERIFY(std::abs(mid.y() - Spring(fold, from.y(), to.y(), 0, start).position(start + 0.1)) < 0.01);
    }

    void firstLayoutTakesItsPlacesAtOnce()
    {
        // As the drawer makes it: filled before it has a size, then laid out on the canvas.
        ManualTimeline time;
        Canvas canvas(time);
        canvas.resize(720, 400);
        auto made = std::make_unique<SessionRailNode>(RailActions{});
        made->apply(RailFixture::state(Date(802008000.0)));
        SessionRailNode& rail = static_cast<SessionRailNode&>(canvas.root().insert(std::move(made), 0));
        rail.setFrame(QRectF(0, 0, 720, 400));
        canvas.render();
        const QRectF third = rail.grid()->tiles()[2]->canvasRect();
        time.advance(1);
        canvas.render();
        QCOMPARE(rail.grid()->tiles()[2]->canvasRect(), third);
        QCOMPARE(third.top(), rail.grid()->tiles()[0]->canvasRect().top());
    }

    void touchpadPullSettlesBack()
    {
        Rail r;
        TurnGridNode* grid = r.rail->grid();
        const QPointF inside = grid->canvasRect().center();
        const double restTop = grid->captions()[0]->canvasRect().top();
        // A touchpad pulls the top of the grid down: pixels without phases, as X11 gives them.
        QVERIFY(r.canvas.wheelAt(inside, QPointF(0, 30), QPoint(0, 90)));
        r.time.advance(0.05);
        QVERIFY(r.canvas.wheelAt(inside, QPointF(0, 30), QPoint(0, 90)));
        const double pulled = grid->shownOffset();
        QVERIFY(pulled < -10 && pulled > -60);  // held back by the rubber band
        r.canvas.render();
        QCOMPARE(grid->captions()[0]->canvasRect().top(), restTop - pulled);
        // Still touching: nothing moves until the touchpad has been quiet for a while.
        r.time.advance(TurnGridNode::touchQuiet / 2);
        QCOMPARE(grid->shownOffset(), pulled);
        const double lifted = r.time.now() + TurnGridNode::touchQuiet / 2;
        r.time.advance(TurnGridNode::touchQuiet / 2);
        QVERIFY(r.canvas.driver().isRunning());
        const ScrollSettle settle{pulled, 0, 0, lifted, 0.3 * Motion::Context::current().scale};
        for (double step : {0.03, 0.05, 0.1}) {
            r.time.advance(step);
            r.canvas.render();
            QVERIFY(std::abs(grid->shownOffset() - settle.position(r.time.now())) < 1e-9);
            QCOMPARE(grid->captions()[0]->canvasRect().top(), restTop - grid->shownOffset());
        }
        QVERIFY(grid->shownOffset() > pulled && grid->shownOffset() < 0);
        // Over after one and a half periods: at rest at the top, and the frame clock stops.
        r.time.advance(0.5);
        r.canvas.driver().tick();
        QCOMPARE(grid->shownOffset(), 0.0);
        QVERIFY(!r.canvas.driver().isRunning());
    }

    void choosingFadesTheContent()
    {
        Rail r;
        // The model answers a tap at once, inside the tap's animation.
        r.state.currentID = u"s2"_qs;
        {
            AnimationScope scope(Motion::quick(TimingCurve::easeInOut()));
            r.rail->apply(r.state);
        }
        r.canvas.render();
        QVERIFY(r.rail->grid()->opacity() < 0.5);
        r.time.advance(1);
        r.canvas.render();
        QCOMPARE(r.rail->grid()->opacity(), 1.0);
    }
};

VIREKO_TEST(SessionRailTest)
#include "SessionRailTest.moc"
