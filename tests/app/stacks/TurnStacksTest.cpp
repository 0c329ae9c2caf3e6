// The turn stacks drawn offscreen and driven by hand: decks dealing, spreading and folding on an injected
// clock, taps, the strip's drag scrolling and drag-out, the seen reports, the session chips and the edge
// column.
#include "app/canvas/Canvas.h"
#include "app/drawer/DrawerContent.h"
#include "app/items/DeckNode.h"
#include "app/items/DragLift.h"
#include "app/items/DragScrollerNode.h"
#include "app/items/ItemHost.h"
#include "app/items/EdgeColumnNode.h"
#include "app/items/SessionChipNode.h"
#include "app/items/SessionSplitNode.h"
#include "app/items/TurnGridNode.h"
#include "app/items/TurnStacksNode.h"
#include "core/motion/Motion.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/views/ManualTimeline.h"
#include "tests/support/views/QuietItemHost.h"
#include "tests/support/views/RailFixture.h"
#include "tests/support/views/StacksFixture.h"

#include <QMouseEvent>
#include <QtTest>

using namespace vireko;

namespace {

ShelfItem item(const QString& id)
{
    ShelfItem i;
    i.id = id;
    i.kind = ShelfItemKind::image;
    i.title = id;
    return i;
}

Turn turn(const QString& id, int size)
{
    QList<ShelfItem> items;
    for (int i = 0; i < size; ++i) items.append(item(QStringLiteral("%1-%2").arg(id).arg(i)));
    return Turn(id, std::nullopt, items);
}

SessionGroup group(const QString& id, QList<Turn> turns)
{
    return SessionGroup(Session(id, std::nullopt, QStringLiteral("/home/dev/") + id, std::nullopt, Date(), Date()),
                        turns, Date());
}

// A strip on a canvas with a manual clock; the actions record what the stacks ask of the shelf.
struct Stacks {
    explicit Stacks(StacksState s, bool vertical = false, QSize size = QSize(900, 160), DeckCardFactory cards = {})
        : canvas(time), state(s)
    {
        canvas.resize(size);
        StacksActions a;
        a.deckClicked = [this](const Turn& t, const ShelfItem& i, int count) {
            clicks.append(t.id + QLatin1Char('/') + i.id + QLatin1Char('/') + QString::number(count));
        };
        a.clearSelection = [this] { ++cleared; };
        a.toggleFold = [this](const QString& id) { folds.append(id); };
        a.setVisible = [this](const IdSet& ids) { visible = ids; };
        a.scroll = [this](double d) { scrolls.append(d); };
        a.reveal = [this](double d) { reveals.append(d); };
        a.hoveredItem = [this] { return hovered; };
        a.isDraggingOut = [this] { return draggingOut; };
        a.beginDragOut = [this](const ShelfItem& i, QSizeF size) {
            dragOuts.append(i.id);
            dragSize = size;
        };
        a.pressDragged = [this] { ++pressDragged; };
        stacks = &canvas.root().add<TurnStacksNode>(vertical, a, std::move(cards));
        stacks->setFrame(QRectF(QPointF(), QSizeF(size)));
        stacks->apply(state);
        frame();
    }
    void apply()
    {
        stacks->apply(state);
        frame();
    }
    // One frame of the clock, the driver and the paint.
    void frame(double seconds = 0)
    {
        time.advance(seconds);
        canvas.driver().tick();
        canvas.render();
        time.advance(0);
    }
    void run(double seconds)
    {
        for (double t = 0; t < seconds; t += 1.0 / 60) frame(1.0 / 60);
        frame();
    }
    DeckNode& deck(const QString& id) { return *stacks->deck(id); }

    ManualTimeline time{100};
    Canvas canvas;
    StacksState state;
    TurnStacksNode* stacks = nullptr;
    QStringList clicks;
    QStringList folds;
    int cleared = 0;
    int pressDragged = 0;
    IdSet visible;
    QList<double> scrolls;
    QList<double> reveals;
    std::optional<ShelfItem> hovered;
    bool draggingOut = false;
    QStringList dragOuts;
    QSizeF dragSize;
};

void send(Canvas& canvas, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, at, canvas.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&canvas, &e);
}

// An item host that records the seen marks tiles report for themselves.
class SeenHost final : public ItemHost {
public:
    void click(const ShelfItem&, int) override {}
    void compareTapped(const ShelfItem&) override {}
    bool isDraggingOut() const override { return false; }
    void beginDragOut(const ShelfItem&, Size) override {}
    std::optional<QString> hoveredItemID() const override { return std::nullopt; }
    void setHoveredItem(std::optional<ShelfItem>) override {}
    QString thumbPath(const QString&) const override { return {}; }
    std::optional<std::uint32_t> openScreen() const override { return 1; }
    void appeared(const QString& id, std::uint32_t) override { marks.append(QStringLiteral("+") + id); }
    void disappeared(const QString& id, std::uint32_t) override { marks.append(QStringLiteral("-") + id); }
    void perform(ItemAction, const ShelfItem&) override {}
    QStringList marks;
};

StacksState oneSession(QList<Turn> turns)
{
    StacksState s;
    s.groups = {group(QStringLiteral("s"), std::move(turns))};
    s.open = true;
    s.display = 1;
    s.zone = QTimeZone::utc();
    return s;
}

}  // namespace

class TurnStacksTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fannedDeckDrawsAllItsCards()
    {
        StacksState s = oneSession({turn(QStringLiteral("a"), 5), turn(QStringLiteral("b"), 3)});
        s.selectedItemID = QStringLiteral("a-2");
        Stacks st(s);
        DeckNode& a = st.deck(QStringLiteral("a"));
        QVERIFY(a.fanned());
        QCOMPARE(a.spread(), 1.0);
        QCOMPARE(a.cardIDs().size(), 5);
        QCOMPARE(a.length(), 592.0);
        // The cards lie side by side, the top card last among the children (drawn on top).
        const auto cards = a.cards();
        QCOMPARE(cards[2]->toParent().map(QPointF(0, 0)), QPointF(240, 0));
        QCOMPARE(a.children().back().get() == cards[0] || a.indexOf(*cards[0]) > a.indexOf(*cards[1]), true);
        DeckNode& b = st.deck(QStringLiteral("b"));
        QVERIFY(!b.fanned());
        QCOMPARE(b.cardIDs(), (QStringList{"b-0", "b-1"}));
        QCOMPARE(b.length(), 117.0);
    }

    void foldThenRefanWithinTheSpreadKeepsEveryCard()
    {
        StacksState s = oneSession({turn(QStringLiteral("a"), 5)});
        Stacks st(s);
        DeckNode& a = st.deck(QStringLiteral("a"));
        QCOMPARE(a.cardIDs().size(), 2);
        st.state.fan.clickedOpen = QStringLiteral("a");
        st.apply();
        // Dealt at once, spread on the next turn.
        QCOMPARE(a.cardIDs().size(), 5);
        st.run(0.6);
        QCOMPARE(a.spread(), 1.0);
        QCOMPARE(a.length(), 592.0);
        st.state.fan.clickedOpen.reset();
        st.apply();
        for (int i = 0; i < 12; ++i) {
            st.frame(1.0 / 60);
            QCOMPARE(a.cardIDs().size(), 5);
        }
        // Fanned again before the fold's time is up: the undeal never comes.
        st.state.fan.clickedOpen = QStringLiteral("a");
        st.apply();
        for (int i = 0; i < 40; ++i) {
            st.frame(1.0 / 60);
            QCOMPARE(a.cardIDs().size(), 5);
        }
        QVERIFY(a.dealt());
        // Folded for good: back to two cards once the fold has had its time.
        st.state.fan.clickedOpen.reset();
        st.apply();
        st.run(0.3);
        QCOMPARE(a.cardIDs().size(), 5);
        st.run(0.2);
        QCOMPARE(a.cardIDs().size(), 2);
        QCOMPARE(a.spread(), 0.0);
        QCOMPARE(a.length(), 117.0);
    }

    void oneCardDeckComesOnFanned()
    {
        Stacks st(oneSession({turn(QStringLiteral("one"), 1)}));
        DeckNode& d = st.deck(QStringLiteral("one"));
        QVERIFY(d.fanned());
        QCOMPARE(d.spread(), 1.0);
        QCOMPARE(d.length(), 112.0);
        QCOMPARE(d.cardIDs().size(), 1);
        QVERIFY(d.cards()[0]->acceptsPointer());
    }

    void hoverLiftsAStackedDeckOnly()
    {
        StacksState s = oneSession({turn(QStringLiteral("a"), 4), turn(QStringLiteral("b"), 3)});
        s.fan.clickedOpen = QStringLiteral("b");
        Stacks st(s);
        DeckNode& a = st.deck(QStringLiteral("a"));
        a.hoverChanged(true);
        QVERIFY(a.lifted());
        st.run(0.5);
        // The card behind: 8 along, 2 up, 4 degrees about its bottom-leading corner.
        QTransform expected;
        expected.translate(8, -2);
        expected.translate(0, 84);
        expected.rotate(4);
        expected.translate(0, -84);
        const QTransform shown = a.cards()[1]->transform();
        QVERIFY(qFuzzyCompare(shown.m11(), expected.m11()) && qFuzzyCompare(shown.m12(), expected.m12()));
        QCOMPARE(shown.map(QPointF(0, 84)), QPointF(8, 82));
        QVERIFY(!a.cards()[1]->acceptsPointer());
        a.hoverChanged(false);
        // Frozen hover does not lift; a fanned deck never lifts.
        st.state.hoverFrozen = true;
        st.apply();
        a.hoverChanged(true);
        QVERIFY(!a.lifted());
        DeckNode& b = st.deck(QStringLiteral("b"));
        st.state.hoverFrozen = false;
        st.apply();
        b.hoverChanged(true);
        QVERIFY(!b.lifted());
    }

    void tapsOnDecksAndCards()
    {
        StacksState s = oneSession({turn(QStringLiteral("a"), 3), turn(QStringLiteral("one"), 1)});
        Stacks st(s);
        DeckNode& a = st.deck(QStringLiteral("a"));
        // The card peeking out behind the top one takes no hits: the deck is clicked with its first item.
        const QPointF behind = a.canvasRect().topLeft() + QPointF(115, 40);
        st.canvas.pointerPressed(behind);
        st.canvas.pointerReleased(behind);
        QCOMPARE(st.clicks, QStringList{QStringLiteral("a/a-0/1")});
        // A one-card deck's card takes its own tap.
        const QPointF card = st.deck(QStringLiteral("one")).canvasRect().topLeft() + QPointF(50, 40);
        st.canvas.pointerPressed(card);
        st.canvas.pointerReleased(card);
        QCOMPARE(st.clicks.last(), QStringLiteral("one/one-0/1"));
        // Empty strip space clears the selection.
        const QPointF empty = st.stacks->scroller().canvasRect().topLeft() + QPointF(600, 120);
        st.canvas.pointerPressed(empty);
        st.canvas.pointerReleased(empty);
        QCOMPARE(st.cleared, 1);
    }

    void dragScrollsAndLeavingWithACardDragsItOut()
    {
        QList<Turn> turns;
        for (int i = 0; i < 12; ++i) turns.append(turn(QStringLiteral("t%1").arg(i), 1));
        Stacks st(oneSession(turns));
        DragScrollerNode& strip = st.stacks->scroller();
        const QRectF r = strip.canvasRect();
        const QPointF start = r.topLeft() + QPointF(300, 40);
        st.hovered = item(QStringLiteral("t3-0"));
        send(st.canvas, QEvent::MouseButtonPress, start, Qt::LeftButton);
        send(st.canvas, QEvent::MouseMove, start + QPointF(-50, 0), Qt::LeftButton);
        QCOMPARE(strip.state().offset(), 50.0);
        QVERIFY(strip.state().scrolling());
        // 8 pt below the strip still scrolls.
        send(st.canvas, QEvent::MouseMove, QPointF(start.x() - 80, r.bottom() + 8), Qt::LeftButton);
        QCOMPARE(strip.state().offset(), 80.0);
        QVERIFY(st.dragOuts.isEmpty());
        // Further out: the strip lets go where it is and the card under the pointer leaves the shelf.
        send(st.canvas, QEvent::MouseMove, QPointF(start.x() - 80, r.bottom() + 40), Qt::LeftButton);
        QCOMPARE(st.dragOuts, QStringList{QStringLiteral("t3-0")});
        QCOMPARE(st.dragSize, QSizeF(112, 84));
        QVERIFY(!strip.state().scrolling());
        QCOMPARE(strip.state().offset(), 80.0);
        QVERIFY(!strip.state().scroll().settle());
        send(st.canvas, QEvent::MouseButtonRelease, QPointF(start.x() - 80, r.bottom() + 40), Qt::NoButton);
        QVERIFY(st.pressDragged >= 2);
    }

    // The lifted card is held where it was pressed, wherever the pointer came onto it.
    void aLiftHoldsTheCardAtItsPressPoint()
    {
        QList<Turn> turns;
        for (int i = 0; i < 12; ++i) turns.append(turn(QStringLiteral("t%1").arg(i), 1));
        QuietItemHost host(1);
        Stacks st(oneSession(turns), false, QSize(900, 160), thumbnailDeckCards(host));
        const QRectF card = st.deck(QStringLiteral("t3")).cards()[0]->canvasRect();
        const QRectF r = st.stacks->scroller().canvasRect();
        send(st.canvas, QEvent::MouseMove, card.topLeft() + QPointF(3, 3), Qt::NoButton);
        const QPointF pressed = card.topLeft() + QPointF(70, 50);
        send(st.canvas, QEvent::MouseMove, pressed, Qt::NoButton);
        st.hovered = item(QStringLiteral("t3-0"));
        DragLift::shared().pending.reset();
        send(st.canvas, QEvent::MouseButtonPress, pressed, Qt::LeftButton);
        send(st.canvas, QEvent::MouseMove, pressed + QPointF(-30, 0), Qt::LeftButton);
        send(st.canvas, QEvent::MouseMove, QPointF(pressed.x() - 30, r.bottom() + 40), Qt::LeftButton);
        QCOMPARE(st.dragOuts, QStringList{QStringLiteral("t3-0")});
        QVERIFY(DragLift::shared().pending);
        QCOMPARE(DragLift::shared().pending->grab, QPointF(70, 50));
        send(st.canvas, QEvent::MouseButtonRelease, QPointF(pressed.x() - 30, r.bottom() + 40), Qt::NoButton);
        DragLift::shared().pending.reset();
    }

    // A fling carries the strip on by a quarter second of the release speed, measured over the last moves.
    void aReleasedDragCarriesOnWithItsSpeed()
    {
        QList<Turn> turns;
        for (int i = 0; i < 40; ++i) turns.append(turn(QStringLiteral("t%1").arg(i), 1));
        Stacks st(oneSession(turns));
        DragScrollerNode& strip = st.stacks->scroller();
        const QPointF start = strip.canvasRect().topLeft() + QPointF(600, 40);
        send(st.canvas, QEvent::MouseButtonPress, start, Qt::LeftButton);
        for (int i = 1; i <= 6; ++i) {
            st.time.advance(0.01);
            send(st.canvas, QEvent::MouseMove, start + QPointF(-10 * i, 0), Qt::LeftButton);
        }
        QCOMPARE(strip.state().offset(), 60.0);
        send(st.canvas, QEvent::MouseButtonRelease, start + QPointF(-60, 0), Qt::NoButton);
        // 1000 pt/s to the left over the window: 250 pt further on.
        QVERIFY(strip.state().scroll().settle());
        QCOMPARE(strip.state().scroll().settle()->to, 310.0);
        st.run(2);
        QCOMPARE(strip.state().offset(), 310.0);
    }

    // The strip reports what its decks show (a stacked deck: its top card only); the cards never mark
    // themselves seen, or every card under the top one would count as seen.
    void deckCardsLeaveSeenMarksToTheStrip()
    {
        SeenHost host;
        Stacks st(oneSession({turn(QStringLiteral("a"), 5), turn(QStringLiteral("one"), 1)}), false,
                  QSize(900, 160), thumbnailDeckCards(host));
        QCOMPARE(st.visible, (IdSet{QStringLiteral("a-0"), QStringLiteral("one-0")}));
        QVERIFY(st.deck(QStringLiteral("a")).cardIDs().size() >= 2);
        QCOMPARE(host.marks, QStringList());
    }

    void seenReportsStackedAndFannedDecks()
    {
        StacksState s = oneSession({turn(QStringLiteral("a"), 5), turn(QStringLiteral("one"), 1)});
        Stacks st(s);
        QCOMPARE(st.visible, (IdSet{QStringLiteral("a-0"), QStringLiteral("one-0")}));
        st.state.fan.clickedOpen = QStringLiteral("a");
        st.apply();
        st.run(0.1);
        QCOMPARE(int(st.visible.size()), 6);
    }

    // A deck that leaves the strip fanned (its session folds) and comes back stacked marks only its top card.
    void aDeckBackFromAFoldedSessionCountsStacked()
    {
        StacksState s = oneSession({turn(QStringLiteral("a"), 5)});
        s.fan.clickedOpen = QStringLiteral("a");
        Stacks st(s);
        st.run(0.1);
        QCOMPARE(int(st.visible.size()), 5);
        st.state.collapsed.ids.insert(QStringLiteral("s"));
        st.state.fan.clickedOpen.reset();
        st.apply();
        st.run(0.1);
        QVERIFY(st.visible.empty());
        QVERIFY(!st.stacks->plan().fanned().contains(QStringLiteral("a")));
        st.state.collapsed.ids.clear();
        st.apply();
        st.run(0.1);
        QCOMPARE(st.visible, IdSet{QStringLiteral("a-0")});
    }

    // A long strip makes the decks near its view only; the others take their room without a node. Scrolling
    // brings decks in and drops those far behind, and a selection far away has its deck made at once.
    void decksAreMadeOnlyNearTheView()
    {
        QList<Turn> turns;
        for (int i = 0; i < 200; ++i) turns.append(turn(QStringLiteral("t%1").arg(i), 3));
        QuietItemHost host(1);
        Stacks st(oneSession(turns), false, QSize(900, 160), thumbnailDeckCards(host));
        st.run(0.1);
        const QRectF view = st.stacks->scroller().canvasRect();
        const auto readable = [&](const QString& id) {
            for (Node* n : st.canvas.accessibleNodes())
                if (n->accessibleName().startsWith(id + QStringLiteral(", "))) return true;
            return false;
        };
        const auto inView = [&] {
            int n = 0;
            for (DeckNode* d : st.stacks->decks())
                if (d->canvasRect().intersects(view)) ++n;
            return n;
        };
        QVERIFY(st.stacks->deck(QStringLiteral("t0")));
        QVERIFY(!st.stacks->deck(QStringLiteral("t199")));
        QVERIFY2(st.stacks->decks().size() < 40, qPrintable(QString::number(st.stacks->decks().size())));
        QVERIFY(readable(QStringLiteral("t0-0")));
        const int full = inView();
        QVERIFY(full >= 5);
        // Every deck still has its room: the strip is as long as all of them.
        const double length = st.stacks->plan().spans().at(QStringLiteral("t199")).upper;
        QVERIFY(length > 200 * 117.0);

        // The wheel brings the decks of the new place in, with their cards, and drops those far behind.
        for (int i = 0; i < 800 && !st.stacks->deck(QStringLiteral("t60")); ++i) {
            QVERIFY(st.canvas.wheelAt(view.center(), QPointF(), QPoint(0, -120)));
            st.frame(1.0 / 60);
        }
        st.run(1);
        DeckNode* middle = st.stacks->deck(QStringLiteral("t60"));
        QVERIFY(middle);
        QVERIFY(!st.stacks->deck(QStringLiteral("t0")));
        QVERIFY(!readable(QStringLiteral("t0-0")));
        QVERIFY(inView() >= full - 1);
        for (DeckNode* d : st.stacks->decks()) {
            if (!d->canvasRect().intersects(view)) continue;
            QVERIFY(!d->cardIDs().isEmpty());
            // Made late, each deck stands in its own room.
            const ClosedRange<double> span = st.stacks->plan().spans().at(d->turn().id);
            QCOMPARE(d->frame().left(), span.lower);
        }
        QVERIFY(!st.visible.empty());
        for (const QString& id : st.visible) QVERIFY(!id.startsWith(QStringLiteral("t0-")));

        // A selection far away: its deck is made and fanned at once, and the strip asks to scroll to it.
        st.scrolls.clear();
        st.state.selectedItemID = QStringLiteral("t190-2");
        st.apply();
        st.run(0.6);
        DeckNode* far = st.stacks->deck(QStringLiteral("t190"));
        QVERIFY(far);
        QVERIFY(far->fanned());
        QCOMPARE(far->cardIDs().size(), 3);
        QVERIFY(!st.scrolls.isEmpty());
        QVERIFY(st.scrolls.last() > 0);
    }

    void chipsSeparatorsAndFolding()
    {
        StacksState s = oneSession({turn(QStringLiteral("a"), 3)});
        s.groups.append(group(QStringLiteral("t"), {turn(QStringLiteral("b"), 1)}));
        s.groups.append(group(QStringLiteral("u"), {turn(QStringLiteral("c"), 2)}));
        s.collapsed.ids.insert(QStringLiteral("t"));
        s.unread[QStringLiteral("u")] = 12;
        Stacks st(s);
        QCOMPARE(st.stacks->separatorCount(), 2);
        QVERIFY(!st.stacks->deck(QStringLiteral("b")));
        SessionChipNode& folded = *st.stacks->chip(QStringLiteral("t"));
        QCOMPARE(folded.lines().at(1), QStringLiteral("1 item"));
        QCOMPARE(SessionChipNode::itemCountText(3), QStringLiteral("3 items"));
        QCOMPARE(SessionChipNode::itemCountText(0), QStringLiteral("0 items"));
        QCOMPARE(SessionChipNode::menuTitles(true).first(), QStringLiteral("Expand"));
        QCOMPARE(SessionChipNode::menuTitles(false),
                 (QStringList{QStringLiteral("Collapse"), QStringLiteral("Delete Session’s Items")}));
        SessionChipNode& open = *st.stacks->chip(QStringLiteral("s"));
        // Unfolded, no context: the title and the time, and the new count when there is one.
        QCOMPARE(open.lines().size(), 2);
        QCOMPARE(open.tipDetail(), open.lines().last());
        QCOMPARE(st.stacks->chip(QStringLiteral("u"))->lines().size(), 3);
        QCOMPARE(st.stacks->chip(QStringLiteral("u"))->lines().last(), QStringLiteral("12"));
        QCOMPARE(open.frame().width(), 100.0);
        const QPointF title = open.titleButton().canvasRect().center();
        st.canvas.pointerPressed(title);
        st.canvas.pointerReleased(title);
        QCOMPARE(st.folds, QStringList{QStringLiteral("s")});
    }

    void verticalStripTakesTheHeaderAndTheWidth()
    {
        StacksState s = oneSession({turn(QStringLiteral("a"), 5)});
        Stacks st(s, true, QSize(204, 700));
        st.stacks->setHeader(std::make_unique<Node>());
        st.frame();
        QCOMPARE(st.stacks->header()->frame(), QRectF(0, 8, 204, 32));
        QCOMPARE(st.stacks->scroller().frame(), QRectF(14, 46, 176, 700 - 46 - 10));
        DeckNode& a = st.deck(QStringLiteral("a"));
        QCOMPARE(a.length(), 148.0);
        QCOMPARE(st.stacks->chip(QStringLiteral("s"))->frame().width(), 176.0);
    }

    void edgeColumnHasTwoTitledTilesPerRow()
    {
        ManualTimeline time(0);
        Canvas canvas(time);
        canvas.resize(400, 700);
        DrawerContent::Actions actions;
        actions.arrangement = [](ShelfLayoutKind) {
            auto column = std::make_unique<EdgeColumnNode>(RailActions{});
            column->apply(RailFixture::state(Date(802008000.0)));
            return column;
        };
        actions.header = [](bool, double) { return std::make_unique<Node>(); };
        auto& content = canvas.root().add<DrawerContent>(canvas.driver(), actions);
        content.setFrame(QRectF(0, 0, 400, 700));
        DrawerContent::Input in;
        in.kind = ShelfLayoutKind::column;
        in.groupsEmpty = false;
        content.apply(in);
        canvas.render();
        auto* column = dynamic_cast<EdgeColumnNode*>(content.body());
        QVERIFY(column);
        // The side pills have no header band: the column shows the header itself, across the drawer.
        QVERIFY(column->header());
        QCOMPARE(column->header()->frame(), QRectF(0, 8, 400, 32));
        QCOMPARE(column->split().frame(), QRectF(14, 46, 372, 700 - 46 - 12));
        TurnGridNode* grid = column->grid();
        QVERIFY(grid);
        QSet<double> xs;
        for (Node* tile : grid->tiles()) {
            QCOMPARE(tile->frame().width(), 141.0);
            xs.insert(std::round(tile->canvasRect().x()));
        }
        QCOMPARE(xs.size(), 2);
    }
};

VIREKO_TEST(TurnStacksTest)
#include "TurnStacksTest.moc"
