// Which decks of the turn stacks build their cards, which items count as shown, and the reveal scrolls.
#include "core/views/TurnStacksPlan.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;

namespace {

ShelfItem item(const QString& id)
{
    ShelfItem i;
    i.id = id;
    i.kind = ShelfItemKind::image;
    return i;
}

// `decks` turns of `size` items each in one session "s", turn ids t0, t1, … and item ids t0-0, ….
SessionGroup session(const QString& id, int decks, int size, const QString& prefix = QStringLiteral("t"))
{
    QList<Turn> turns;
    for (int d = 0; d < decks; ++d) {
        QList<ShelfItem> items;
        for (int i = 0; i < size; ++i) items.append(item(QStringLiteral("%1%2-%3").arg(prefix).arg(d).arg(i)));
        turns.append(Turn(QStringLiteral("%1%2").arg(prefix).arg(d), std::nullopt, items));
    }
    return SessionGroup(Session(id, std::nullopt, QString(), std::nullopt, Date(), Date()), turns, Date());
}

// Stacked decks of the horizontal strip laid out one after another from 116 (after the chip).
TurnStacksPlan::Spans stackedSpans(const SessionGroup& g, double start = 116)
{
    TurnStacksPlan::Spans spans;
    double x = start;
    for (const Turn& t : g.turns) {
        const double l = t.items.size() >= 2 ? 117 : 112;
        spans[t.id] = {x, x + l};
        x += l + 14;
    }
    return spans;
}

IdSet ids(std::initializer_list<const char*> list)
{
    IdSet s;
    for (const char* i : list) s.insert(QString::fromLatin1(i));
    return s;
}

}  // namespace

class TurnStacksPlanTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void beforeAnySpanTheFirstSixteenAndThePinnedBuild()
    {
        TurnStacksPlan plan(false);
        TurnStacksPlan::Shelf shelf;
        shelf.groups = {session(QStringLiteral("folded"), 3, 2, QStringLiteral("f")), session(QStringLiteral("s"), 20, 3)};
        shelf.collapsed.ids.insert(QStringLiteral("folded"));
        shelf.selectedItemID = QStringLiteral("t18-1");
        shelf.fan.clickedOpen = QStringLiteral("t19");
        plan.setShelf(shelf);
        QVERIFY(!plan.built());
        const auto near = plan.nearDecks();
        QVERIFY(!near);
        // Decks of folded sessions do not count towards the sixteen.
        QVERIFY(plan.cardsBuilt(QStringLiteral("t0"), near));
        QVERIFY(plan.cardsBuilt(QStringLiteral("t15"), near));
        QVERIFY(!plan.cardsBuilt(QStringLiteral("t16"), near));
        QVERIFY(!plan.cardsBuilt(QStringLiteral("t17"), near));
        QVERIFY(!plan.cardsBuilt(QStringLiteral("f0"), near));
        // The deck holding the selection and the deck a click opened.
        QVERIFY(plan.cardsBuilt(QStringLiteral("t18"), near));
        QVERIFY(plan.cardsBuilt(QStringLiteral("t19"), near));
    }

    // The window: the visible span joined with the previous one, one visible length either side.
    void buildingWindow_data()
    {
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<double>("fromLower");
        QTest::addColumn<double>("fromUpper");
        QTest::addColumn<QStringList>("built");
        // Decks are 131 apart from 116: t0 116…233, t1 247…364, t2 378…495, t3 509…626, t4 640…757, …
        QTest::newRow("start") << 0.0 << 300.0 << -1.0 << -1.0 << QStringList{"t0", "t1", "t2", "t3"};
        QTest::newRow("one screen on keeps the previous")
            << 300.0 << 600.0 << 0.0 << 300.0 << QStringList{"t0", "t1", "t2", "t3", "t4", "t5"};
        QTest::newRow("far jump drops what left both") << 2000.0 << 2300.0 << 1700.0 << 2000.0
                                                       << QStringList{"t9", "t10", "t11", "t12", "t13", "t14",
                                                                      "t15", "t16", "t17", "t18"};
        // The first span is joined with the empty one at the start.
        QTest::newRow("first span far along") << 2000.0 << 2300.0 << -1.0 << -1.0
                                              << QStringList{"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8",
                                                             "t9", "t10", "t11", "t12", "t13", "t14", "t15", "t16",
                                                             "t17", "t18"};
    }
    void buildingWindow()
    {
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(double, fromLower);
        QFETCH(double, fromUpper);
        QFETCH(QStringList, built);
        TurnStacksPlan plan(false);
        TurnStacksPlan::Shelf shelf;
        shelf.groups = {session(QStringLiteral("s"), 20, 3)};
        plan.setShelf(shelf);
        plan.framesChanged(stackedSpans(shelf.groups[0]));
        if (fromLower >= 0) plan.rangeChanged({fromLower, fromUpper});
        plan.rangeChanged({lower, upper});
        QVERIFY(plan.built());
        IdSet expected;
        for (const QString& id : built) expected.insert(id);
        QCOMPARE(*plan.built(), expected);
    }

    void anEmptySpanKeepsWhatIsBuilt()
    {
        TurnStacksPlan plan(false);
        TurnStacksPlan::Shelf shelf;
        shelf.groups = {session(QStringLiteral("s"), 20, 3)};
        plan.setShelf(shelf);
        plan.framesChanged(stackedSpans(shelf.groups[0]));
        QVERIFY(!plan.built());
        plan.rangeChanged({0, 300});
        const IdSet before = *plan.built();
        plan.rangeChanged({50, 50});
        QCOMPARE(*plan.built(), before);
    }

    void seenReporting()
    {
        TurnStacksPlan plan(false);
        TurnStacksPlan::Shelf shelf;
        SessionGroup g = session(QStringLiteral("s"), 2, 5);
        g.turns.append(Turn(QStringLiteral("single"), std::nullopt, {item(QStringLiteral("one"))}));
        shelf.groups = {g};
        plan.setShelf(shelf);
        TurnStacksPlan::Spans spans = stackedSpans(g);
        plan.framesChanged(spans);
        auto r = plan.rangeChanged({0, 600});
        // Stacked: only the top cards; the one-item deck counts whole without reporting fanned.
        QCOMPARE(*r.visible, ids({"one", "t0-0", "t1-0"}));
        r = plan.fanChanged(QStringLiteral("t0"), true);
        QCOMPARE(*r.visible, ids({"one", "t0-0", "t0-1", "t0-2", "t0-3", "t0-4", "t1-0"}));
        // Out of the span: nothing of it counts.
        r = plan.rangeChanged({400, 900});
        QCOMPARE(*r.visible, ids({"one"}));
    }

    // A deck that leaves the strip fanned and comes back stacked shows only its top card again.
    void aDeckThatLeftFannedComesBackStacked()
    {
        TurnStacksPlan plan(false);
        TurnStacksPlan::Shelf shelf;
        shelf.groups = {session(QStringLiteral("s"), 2, 5)};
        plan.setShelf(shelf);
        TurnStacksPlan::Spans spans = stackedSpans(shelf.groups[0]);
        plan.framesChanged(spans);
        plan.rangeChanged({0, 800});
        plan.fanChanged(QStringLiteral("t0"), true);
        QVERIFY(plan.fanned().contains(QStringLiteral("t0")));
        // The session folds: its decks leave the strip without a word.
        auto r = plan.framesChanged({});
        QVERIFY(plan.fanned().empty());
        QCOMPARE(*r.visible, IdSet());
        // Back, stacked: no deck has reported fanned.
        r = plan.framesChanged(spans);
        QCOMPARE(*r.visible, ids({"t0-0", "t1-0"}));
    }

    void revealSelectedItemWaitsForTheSpread()
    {
        TurnStacksPlan plan(false);
        TurnStacksPlan::Shelf shelf;
        shelf.groups = {session(QStringLiteral("s"), 6, 5)};
        plan.setShelf(shelf);
        TurnStacksPlan::Spans spans = stackedSpans(shelf.groups[0]);
        plan.framesChanged(spans);
        plan.rangeChanged({0, 400});
        // Select the fourth item of the deck t3 (509…626 stacked).
        shelf.selectedItemID = QStringLiteral("t3-3");
        auto r = plan.setShelf(shelf);
        QVERIFY(!r.scrollBy);
        QCOMPARE(plan.revealItem(), QStringLiteral("t3-3"));
        // Spreading: not yet.
        spans[QStringLiteral("t3")] = {509, 509 + 400};
        r = plan.framesChanged(spans);
        QVERIFY(!r.scrollBy);
        // Spread (592 long, less 1 allowed): the item starts at 509 + 3 × 120 = 869.
        spans[QStringLiteral("t3")] = {509, 509 + 591};
        r = plan.framesChanged(spans);
        QCOMPARE(r.scrollBy, std::optional<double>(869 + 112 + 18 - 400));
        QVERIFY(!plan.revealItem());
    }

    void revealSkipsAnItemInViewAndDropsAStaleOne()
    {
        TurnStacksPlan plan(false);
        TurnStacksPlan::Shelf shelf;
        shelf.groups = {session(QStringLiteral("s"), 3, 1)};
        plan.setShelf(shelf);
        plan.framesChanged(stackedSpans(shelf.groups[0]));
        plan.rangeChanged({0, 600});
        shelf.selectedItemID = QStringLiteral("t1-0");
        auto r = plan.setShelf(shelf);
        QVERIFY(!r.scrollBy);
        QVERIFY(!plan.revealItem());
        // A selection that moved on before its deck laid out drops the waiting reveal.
        TurnStacksPlan other(false);
        other.setShelf(shelf);
        QCOMPARE(other.revealItem(), QStringLiteral("t1-0"));
        shelf.selectedItemID = std::nullopt;
        other.setShelf(shelf);
        other.framesChanged(stackedSpans(shelf.groups[0]));
        QVERIFY(!other.revealItem());
    }

    void revealOpenedDeck_data()
    {
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("expected");
        // The deck t1 spreads over 247…839.
        QTest::newRow("limited by the near end") << 0.0 << 400.0 << 247.0 - 18;
        QTest::newRow("by the overshoot") << 0.0 << 800.0 << 839.0 + 18 - 800;
        QTest::newRow("near end already at the start") << 240.0 << 400.0 << 0.0;
        QTest::newRow("already in view") << 0.0 << 1000.0 << -1.0;
    }
    void revealOpenedDeck()
    {
        QFETCH(double, lower);
        QFETCH(double, length);
        QFETCH(double, expected);
        TurnStacksPlan plan(false);
        TurnStacksPlan::Shelf shelf;
        shelf.groups = {session(QStringLiteral("s"), 3, 5)};
        plan.setShelf(shelf);
        TurnStacksPlan::Spans spans = stackedSpans(shelf.groups[0]);
        plan.framesChanged(spans);
        plan.rangeChanged({lower, lower + length});
        shelf.fan.clickedOpen = QStringLiteral("t1");
        plan.setShelf(shelf);
        auto r = plan.framesChanged(spans);
        QVERIFY(r.revealDeckLater);
        QVERIFY(!plan.revealOpenedDeck().revealBy);
        spans[QStringLiteral("t1")] = {247, 839};
        r = plan.framesChanged(spans);
        QVERIFY(r.revealDeckLater);
        r = plan.revealOpenedDeck();
        QCOMPARE(r.revealBy, expected < 0 ? std::nullopt : std::optional<double>(expected));
        QVERIFY(!plan.revealDeck());
    }
};

VIREKO_TEST(TurnStacksPlanTest)
#include "TurnStacksPlanTest.moc"
