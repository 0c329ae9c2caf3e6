// The turn stacks drawn offscreen and driven by hand: decks dealing, spreading and folding on an injected
// clock, taps, the strip's drag scrolling and drag-out, the seen reports, the session chips and the edge
// column.
#include "app/canvas/Canvas.h"
#include "app/items/DeckNode.h"
#include "app/items/DragLift.h"
#include "app/items/DragScrollerNode.h"
#include "app/items/EdgeColumnNode.h"
#include "app/items/RailFixture.h"
#include "app/items/SessionChipNode.h"
#include "app/items/SessionSplitNode.h"
#include "app/items/StacksFixture.h"
#include "app/items/TurnGridNode.h"
#include "app/items/TurnStacksNode.h"
#include "core/motion/Motion.h"
#include "tests/support/TestRegistry.h"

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
    explicit Stacks(StacksState s, bool vertical = false, QSize size = QSize(900, 160)) : canvas(time), state(s)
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
        stacks = &canvas.root().add<TurnStacksNode>(vertical, a);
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
};

VIREKO_TEST(TurnStacksTest)
#include "TurnStacksTest.moc"
