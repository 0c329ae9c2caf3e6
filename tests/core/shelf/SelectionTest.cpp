// Arrow-key moves through sections, and what folded sections leave selectable in each arrangement.
#include "core/shelf/CollapsedSections.h"
#include "core/shelf/ShelfSelection.h"
#include "tests/core/shelf/ShelfFixtures.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;
using namespace vireko::test;
using namespace Qt::StringLiterals;

using Direction = ShelfSelection::Direction;
Q_DECLARE_METATYPE(Direction)

namespace {

// Numbers start at 0: the prefix "b" with a count of 2 gives b0 and b1.
QStringList named(const QString& prefix, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(prefix + QString::number(i));
    return list;
}

// a0 … a6, b0 b1, c0 … c4, with an empty section in between that the mover drops.
const QList<QStringList> grid{named(u"a"_s, 7), {}, named(u"b"_s, 2), named(u"c"_s, 5)};

// Lets the tables name directions as plain text. Whatever is not left, right or up counts as down.
Direction directionOf(const QString& name)
{
    if (name == u"left"_s) return Direction::left;
    if (name == u"right"_s) return Direction::right;
    if (name == u"up"_s) return Direction::up;
    return Direction::down;
}

// Two sessions: s1 with turns p1 (x1 x2) and earlier (x3), s2 with turn p2 (y1) and earlier (y2 y3).
QList<SessionGroup> twoSessions()
{
    // The turn's id is what a fold names, just as a session's id is; item ids such as x1 are only
    // ever selected, not folded.
    auto turn = [](const QString& id, const QString& session, const QStringList& items) {
        QList<ShelfItem> list;
        for (const QString& itemID : items)
            list.append(item(itemID, session, 1));
        return Turn(id, std::nullopt, list);
    };
    return {
        SessionGroup(session(u"s1"_s, u"/p/app"_s, 2),
                     {turn(u"p1"_s, u"s1"_s, {u"x1"_s, u"x2"_s}), turn(u"earlier:s1"_s, u"s1"_s, {u"x3"_s})},
                     Date(2)),
        SessionGroup(session(u"s2"_s, u"/p/api"_s, 1),
                     {turn(u"p2"_s, u"s2"_s, {u"y1"_s}), turn(u"earlier:s2"_s, u"s2"_s, {u"y2"_s, u"y3"_s})},
                     Date(1))};
}

}  // namespace

// Moves go from one id to another over a list of sections, with the column count deciding what up
// and down mean. CollapsedSections produces exactly that pair, sections and columns, so the two
// halves of these tests cover the path from folds to arrow keys.
class SelectionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void threeColumns_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // With three columns each section starts a new row: a6 sits alone under a3, b0 b1 fill one
        // short row, and c3 c4 lie under c0 c1. Up and down keep the column where they can and
        // otherwise take the row's last item, so a5 goes down to a6 and c2 goes up to b1. Left and
        // right follow the reading order across sections. At either end the selection stays put.
        const char* rows[][3] = {
            {"a1", "down", "a4"}, {"a5", "down", "a6"},  {"a6", "down", "b0"},  {"b1", "down", "c1"},
            {"c4", "down", "c4"}, {"c3", "up", "c0"},    {"c2", "up", "b1"},    {"b0", "up", "a6"},
            {"b1", "up", "a6"},   {"a2", "up", "a2"},    {"a6", "right", "b0"}, {"b0", "left", "a6"},
            {"a0", "left", "a0"}, {"c4", "right", "c4"}, {"a4", "up", "a1"},    {"c0", "up", "b0"},
            {"a3", "down", "a6"}, {"b0", "down", "c0"},  {"a1", "right", "a2"}, {"a2", "right", "a3"},
        };
        for (const auto& row : rows)
            QTest::addRow("%s %s", row[0], row[1])
                << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]) << QString::fromLatin1(row[2]);
    }
    void threeColumns()
    {
        QFETCH(QString, from);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(ShelfSelection::move(from, directionOf(key), grid, 3), expected);
    }

    void unlimitedAndSingleColumn_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // Zero or fewer columns means no limit, so a section is a single endless row. Up and down
        // then do nothing, even with another section above or below.
        QTest::newRow("0: up stays") << 0 << u"b1"_s << u"up"_s << u"b1"_s;
        QTest::newRow("0: down stays") << 0 << u"a3"_s << u"down"_s << u"a3"_s;
        QTest::newRow("-2: down stays") << -2 << u"a3"_s << u"down"_s << u"a3"_s;
        QTest::newRow("0: right crosses") << 0 << u"a6"_s << u"right"_s << u"b0"_s;
        QTest::newRow("0: left crosses") << 0 << u"c0"_s << u"left"_s << u"b1"_s;
        QTest::newRow("1: down within") << 1 << u"a2"_s << u"down"_s << u"a3"_s;
        QTest::newRow("1: down crosses") << 1 << u"a6"_s << u"down"_s << u"b0"_s;
        QTest::newRow("1: up within") << 1 << u"c3"_s << u"up"_s << u"c2"_s;
        // Going up enters the previous section at its last item, not its first.
        QTest::newRow("1: up crosses to last") << 1 << u"c0"_s << u"up"_s << u"b1"_s;
        QTest::newRow("1: up at the top") << 1 << u"a0"_s << u"up"_s << u"a0"_s;
        QTest::newRow("1: down at the bottom") << 1 << u"c4"_s << u"down"_s << u"c4"_s;
    }
    void unlimitedAndSingleColumn()
    {
        QFETCH(int, columns);
        QFETCH(QString, from);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(ShelfSelection::move(from, directionOf(key), grid, columns), expected);
    }

    void noSelectionOrNoIDs()
    {
        // The direction makes no difference here. Without ids there is no answer; with no
        // selection, or one that is no longer listed, the first id is taken and empty sections
        // before it are skipped.
        for (Direction direction : {Direction::left, Direction::right, Direction::up, Direction::down}) {
            QVERIFY(!ShelfSelection::move(u"a"_s, direction, {}, 3));
            QVERIFY(!ShelfSelection::move(std::nullopt, direction, {{}, {}}, 3));
            QCOMPARE(ShelfSelection::move(std::nullopt, direction, {{}, {u"q"_s, u"r"_s}}, 3), u"q"_s);
            QCOMPARE(ShelfSelection::move(u"gone"_s, direction, {{}, {u"q"_s, u"r"_s}}, 3), u"q"_s);
        }
    }

    void firstOccurrenceCounts()
    {
        // d stands in both sections. Counted from its first place the next item is b in either
        // arrangement; counted from the second it would be c.
        const QList<QStringList> twice{{u"a"_s, u"d"_s}, {u"b"_s, u"d"_s, u"c"_s}};
        QCOMPARE(ShelfSelection::move(u"d"_s, Direction::right, twice, 0), u"b"_s);
        QCOMPARE(ShelfSelection::move(u"d"_s, Direction::down, twice, 1), u"b"_s);
    }

    void foldsAndToggle()
    {
        CollapsedSections folds;
        folds.toggle(u"s1"_s);
        QVERIFY(folds.contains(u"s1"_s));
        folds.toggle(u"s1"_s);
        // Toggling twice leaves nothing behind, so the folds equal a fresh set.
        QCOMPARE(folds, CollapsedSections());
        folds.toggle(u"s1"_s);
        folds.toggle(u"p2"_s);
        // Pruning keeps only folds that are in the given ids: s1 goes, p2 stays, and s9 is not
        // added because it was never folded.
        folds.prune({u"p2"_s, u"s9"_s});
        QCOMPARE(folds.ids, IdSet{u"p2"_s});
        folds.prune({});
        QVERIFY(folds.ids.empty());
    }

    void selectionPerArrangement()
    {
        const QList<SessionGroup> groups = twoSessions();
        CollapsedSections folds;
        using Selection = CollapsedSections::Selection;
        // The rail shows one session at a time, so without a selected one there are no sections,
        // yet the column count is still given.
        QCOMPARE(folds.selection(ShelfLayoutKind::rail, groups, nullptr), (Selection{{}, 3}));
        // Here each turn of the selected session is a section of its own.
        QCOMPARE(folds.selection(ShelfLayoutKind::column, groups, &groups[1]),
                 (Selection{{{u"y1"_s}, {u"y2"_s, u"y3"_s}}, 2}));
        // The stacks ignore which session is selected and join all items into one section, in
        // group order.
        QCOMPARE(folds.selection(ShelfLayoutKind::sideStacks, groups, &groups[1]),
                 (Selection{{{u"x1"_s, u"x2"_s, u"x3"_s, u"y1"_s, u"y2"_s, u"y3"_s}}, 1}));
        folds.ids = {u"s1"_s, u"p2"_s};
        // Folding s1 removes its items, but the fold on turn p2 has no effect here: y1 is still
        // listed, as the stacks do not divide by turn.
        QCOMPARE(folds.selection(ShelfLayoutKind::stacks, groups, nullptr),
                 (Selection{{{u"y1"_s, u"y2"_s, u"y3"_s}}, 0}));
        // The other way round for the rail: the fold on session s1 is ignored and only folded
        // turns count.
        QCOMPARE(folds.selection(ShelfLayoutKind::rail, groups, &groups[0]),
                 (Selection{{{u"x1"_s, u"x2"_s}, {u"x3"_s}}, 3}));
        // A folded turn loses its whole section; it does not leave an empty one.
        QCOMPARE(folds.selection(ShelfLayoutKind::rail, groups, &groups[1]),
                 (Selection{{{u"y2"_s, u"y3"_s}}, 3}));
        folds.ids = {u"s1"_s, u"s2"_s};
        // With every session folded the stacks still give their one section, now empty, where the
        // rail without a session gave none.
        QCOMPARE(folds.selection(ShelfLayoutKind::stacks, groups, nullptr), (Selection{{{}}, 0}));
    }

    void canSelectMatchesSelection_data()
    {
        QTest::addColumn<QStringList>("folds");
        QTest::newRow("none") << QStringList{};
        QTest::newRow("one session") << QStringList{u"s1"_s};
        QTest::newRow("one turn") << QStringList{u"p1"_s};
        QTest::newRow("turns of both") << QStringList{u"earlier:s1"_s, u"p2"_s};
        QTest::newRow("session and turn") << QStringList{u"s2"_s, u"p1"_s};
        QTest::newRow("everything") << QStringList{u"s1"_s, u"s2"_s,         u"p1"_s,
                                                   u"p2"_s, u"earlier:s1"_s, u"earlier:s2"_s};
        // x1 is an item's id and gone belongs to nothing, so neither names a session or a turn.
        QTest::newRow("unknown ids") << QStringList{u"x1"_s, u"gone"_s};
    }
    // canSelect answers for a single id what selection answers with a whole list, and the two must
    // agree. They are compared for every arrangement, with no session selected and with each of
    // the two.
    void canSelectMatchesSelection()
    {
        QFETCH(QStringList, folds);
        const QList<SessionGroup> groups = twoSessions();
        CollapsedSections collapsed;
        collapsed.ids = IdSet(folds.begin(), folds.end());
        // zz is in no session, so canSelect has to refuse it under every set of folds.
        const QStringList candidates{u"x1"_s, u"x2"_s, u"x3"_s, u"y1"_s, u"y2"_s, u"y3"_s, u"zz"_s};
        for (ShelfLayoutKind kind : allShelfLayoutKinds) {
            // The cast gives the braced list one element type; a bare nullptr next to the pointers
            // would not let it be deduced.
            for (const SessionGroup* selected :
                 {static_cast<const SessionGroup*>(nullptr), &groups[0], &groups[1]}) {
                const auto selection = collapsed.selection(kind, groups, selected);
                // Folds change which ids are listed, not how many columns there are.
                QCOMPARE(selection.columns, columns(kind));
                for (const QString& id : candidates) {
                    bool listed = false;
                    for (const QStringList& section : selection.sections)
                        listed = listed || section.contains(id);
                    // The message names arrangement and id, since one data row runs through many
                    // combinations.
                    QVERIFY2(collapsed.canSelect(id, kind, groups, selected) == listed,
                             qPrintable(rawValue(kind) + u' ' + id));
                }
            }
        }
    }
};

VIREKO_TEST(SelectionTest)
#include "SelectionTest.moc"
