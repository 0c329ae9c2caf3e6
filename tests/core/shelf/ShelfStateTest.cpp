// Arrivals, the held hide and delete with their undo, and the snapshot the shelf shows.
#include "core/shelf/ShelfState.h"
#include "tests/core/shelf/ShelfFixtures.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;
using namespace vireko::test;
using namespace Qt::StringLiterals;

namespace {

using Steps = QList<QStringList>;

// "a" an unread item, "a." a seen one, "a@/w/sub/a.png" an unread file of the watched folder /w,
// "a%/w/sub/a.png" the same path on an item of another source; the step "restart" restarts the state.
ShelfItem itemOf(const QString& shorthand)
{
    // The text before the mark is the id and the rest is the path: "f@/w/x/f.png" is item f at
    // /w/x/f.png.
    for (QChar mark : {u'@', u'%'}) {
        const qsizetype at = shorthand.indexOf(mark);
        if (at < 0) continue;
        ShelfItem made = folderItem(shorthand.left(at), u"/w"_s, shorthand.mid(at + 1), 1);
        // A second source kind means the watched folder is no longer the item's only source, which
        // decides whether a move counts as an arrival.
        if (mark == u'%') made.sourceKinds = {Source::folder, Source::scratchpad};
        return made;
    }
    if (shorthand.endsWith(u'.')) {
        ShelfItem made = item(shorthand.chopped(1), u"s"_s, 1);
        made.seenAt = Date(2);
        return made;
    }
    return item(shorthand, u"s"_s, 1);
}

Snapshot snapshotOf(const QStringList& shorthands, const QStringList& hidden = {})
{
    Snapshot snapshot;
    for (const QString& shorthand : shorthands)
        snapshot.items.append(itemOf(shorthand));
    for (const QString& shorthand : hidden)
        snapshot.hidden.append(itemOf(shorthand));
    return snapshot;
}

IdSet setOf(const QStringList& ids)
{
    return IdSet(ids.begin(), ids.end());
}

}  // namespace

// Runs ShelfState without a model or engine around it. apply takes a snapshot and returns the
// arrivals; hold keeps one hide or delete out of the visible snapshot and returns the command it
// displaces, if there was one; commit returns the held command for the engine, and undo drops it.
// The state remembers items across snapshots, so an expected value depends on the steps before it
// in the same test.
class ShelfStateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Steps and expected results run in parallel, and one row uses one state throughout. An empty
    // step is an empty snapshot: placed first, it uses up the silent first apply, so the next step
    // can report arrivals.
    void arrivals_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<Steps>("expected");
        QTest::newRow("first apply reports nothing")
            << Steps{{u"a"_s, u"b"_s}, {u"a"_s, u"b"_s}} << Steps{{}, {}};
        QTest::newRow("new unread item once")
            << Steps{{u"a"_s}, {u"a"_s, u"b"_s}, {u"a"_s, u"b"_s}} << Steps{{}, {u"b"_s}, {}};
        QTest::newRow("new seen item") << Steps{{u"a"_s}, {u"a"_s, u"b."_s}} << Steps{{}, {}};
        QTest::newRow("item that turns unread later") << Steps{{}, {u"b."_s}, {u"b"_s}} << Steps{{}, {}, {}};
        // A file of the watched folder arrives again when its path changes, even back to a path it
        // had before, x to y to x. The same path twice is silent.
        QTest::newRow("watched-folder item moved")
            << Steps{{}, {u"f@/w/x/f.png"_s}, {u"f@/w/x/f.png"_s}, {u"f@/w/y/f.png"_s}, {u"f@/w/x/f.png"_s}}
            << Steps{{}, {u"f"_s}, {}, {u"f"_s}, {u"f"_s}};
        QTest::newRow("moved item of another source")
            << Steps{{}, {u"f%/w/x/f.png"_s}, {u"f%/w/y/f.png"_s}} << Steps{{}, {u"f"_s}, {}};
        QTest::newRow("moved into the watched folder")
            << Steps{{}, {u"f%/w/x/f.png"_s}, {u"f@/w/y/f.png"_s}} << Steps{{}, {u"f"_s}, {}};
        // The expected list has an empty entry for the restart step too. It is not compared but
        // keeps the indexes aligned: after the restart a and b form a new baseline, and c is the
        // first arrival.
        QTest::newRow("restart swallows the next arrivals")
            << Steps{{u"a"_s}, {u"restart"_s}, {u"a"_s, u"b"_s}, {u"a"_s, u"b"_s, u"c"_s}}
            << Steps{{}, {}, {}, {u"c"_s}};
        // Known ids outlive their items: a leaves in the third step and is not new in the fourth.
        QTest::newRow("deleted and back is not new")
            << Steps{{}, {u"a"_s}, {}, {u"a"_s}} << Steps{{}, {u"a"_s}, {}, {}};
    }
    void arrivals()
    {
        QFETCH(Steps, steps);
        QFETCH(Steps, expected);
        ShelfState state;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            if (steps[i] == QStringList{u"restart"_s}) {
                state.restart();
                continue;
            }
            QCOMPARE(idsOf(state.apply(snapshotOf(steps[i]))), expected[i]);
        }
    }

    void arrivalsInArrivalOrder()
    {
        ShelfState state;
        state.apply({});
        Snapshot snapshot;
        // Times come first, so late with 9 goes last. b and a share 5 and are ordered by the
        // number in their capture id, 2 before 10; compared as text, "c#10" would come before
        // "c#2" and put a first.
        snapshot.items = {item(u"late"_s, u"s"_s, 9), item(u"b"_s, u"s"_s, 5), item(u"a"_s, u"s"_s, 5)};
        snapshot.items[1].captureID = u"c#2"_s;
        snapshot.items[2].captureID = u"c#10"_s;
        QCOMPARE(idsOf(state.apply(snapshot)), (QStringList{u"b"_s, u"a"_s, u"late"_s}));
    }

    void excludedItemIsNoArrival()
    {
        ShelfState state;
        state.apply(snapshotOf({u"a"_s}));
        // b is held before a snapshot lists it. The next apply leaves it out of the arrivals but
        // still records it as known, so it is no arrival after the undo either.
        state.hold(PendingUndo::Delete{{u"b"_s}});
        QVERIFY(state.apply(snapshotOf({u"a"_s, u"b"_s})).isEmpty());
        state.undo();
        QVERIFY(state.apply(snapshotOf({u"a"_s, u"b"_s})).isEmpty());  // known by now
    }

    void holdCycle()
    {
        ShelfState state;
        const Snapshot first = snapshotOf({u"a"_s, u"b"_s});
        state.apply(first);
        const ShelfItem a = first.items[0];

        QVERIFY(!state.commit());
        QVERIFY(!state.hold(PendingUndo::Hide{a}));
        QCOMPARE(state.pending(), PendingUndo(PendingUndo::Hide{a}));
        QCOMPARE(idsOf(state.visible().items), QStringList{u"b"_s});
        state.undo();
        QVERIFY(!state.pending());
        QCOMPARE(idsOf(state.visible().items), (QStringList{u"a"_s, u"b"_s}));

        // A second hold sends the first at once.
        QVERIFY(!state.hold(PendingUndo::Hide{a}));
        // There is one place for a held command, so the new hold hands back the hide of a. Both
        // items stay out of view: a because its hide was sent, b because it is held.
        QCOMPARE(state.hold(PendingUndo::Delete{{u"b"_s}}), EngineCommand(EngineCommand::Hide{{u"a"_s}}));
        QVERIFY(state.visible().items.isEmpty());
        QCOMPARE(state.commit(), EngineCommand(EngineCommand::Delete{{u"b"_s}}));
        QVERIFY(!state.commit());

        // The engine moves a to the hidden list; it stays out of the items until unhidden.
        state.apply(snapshotOf({u"b"_s}, {u"a"_s}));
        QVERIFY(state.visible().items.isEmpty());
        QCOMPARE(idsOf(state.visible().hidden), QStringList{u"a"_s});
        state.apply(snapshotOf({u"a"_s, u"b"_s}));  // b's delete not yet done: still out of view
        QCOMPARE(idsOf(state.visible().items), QStringList{});
        // A sent hide keeps a out of view until unhide lifts it, even when a snapshot lists a
        // among the items. A sent delete ends by itself, as soon as a snapshot comes without the
        // item.
        state.unhide({u"a"_s});
        QCOMPARE(idsOf(state.visible().items), QStringList{u"a"_s});

        // Once the engine no longer lists b, a b that comes back shows again.
        state.apply(snapshotOf({u"a"_s}));
        state.apply(snapshotOf({u"a"_s, u"b"_s}));
        QCOMPARE(idsOf(state.visible().items), (QStringList{u"a"_s, u"b"_s}));
    }

    void heldItemsLeaveHiddenList()
    {
        ShelfState state;
        state.apply(snapshotOf({u"a"_s}, {u"h"_s, u"k"_s}));
        // A delete of all covers the hidden list as well: a leaves the items, h the hidden ones,
        // and k stays because its id was not in the held set.
        QVERIFY(!state.hold(PendingUndo::DeleteAll{{u"a"_s, u"h"_s}}));
        const Snapshot shown = state.visible();
        QVERIFY(shown.items.isEmpty());
        QCOMPARE(idsOf(shown.hidden), QStringList{u"k"_s});
        QCOMPARE(shown.sessions, state.snapshot().sessions);
    }

    void deleteAllSparesLateArrivals()
    {
        ShelfState state;
        state.apply(snapshotOf({u"a"_s, u"b"_s}, {u"h"_s}));
        state.hold(PendingUndo::DeleteAll{{u"a"_s, u"b"_s, u"h"_s}});
        QCOMPARE(idsOf(state.apply(snapshotOf({u"c"_s, u"a"_s, u"b"_s}, {u"h"_s}))), QStringList{u"c"_s});
        QCOMPARE(idsOf(state.visible().items), QStringList{u"c"_s});
        // The command carries the ids to spare, not the ones to delete. The held set was fixed at
        // a, b and h, so c, which came later, is spared.
        QCOMPARE(state.commit(), EngineCommand(EngineCommand::DeleteAll{{u"c"_s}}));
        QCOMPARE(idsOf(state.visible().items), QStringList{u"c"_s});
    }

    void messages_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << 0 << u"Deleted 0 items"_s;
        QTest::newRow("one") << 1 << u"Deleted 1 item"_s;
        QTest::newRow("three") << 3 << u"Deleted 3 items"_s;
        QTest::newRow("twelve") << 12 << u"Deleted 12 items"_s;
    }
    void messages()
    {
        QFETCH(int, count);
        QFETCH(QString, expected);
        IdSet ids;
        for (int i = 0; i < count; ++i)
            ids.insert(QString::number(i));
        QCOMPARE(PendingUndo(PendingUndo::Delete{ids}).message(), expected);
        QCOMPARE(PendingUndo(PendingUndo::DeleteAll{ids}).message(), expected);
        QCOMPARE(PendingUndo(PendingUndo::Delete{ids}).excluded(), ids);
    }

    void hideMessage()
    {
        ShelfItem plan = item(u"p"_s, u"s"_s, 1);
        plan.title = u"plan.png"_s;
        QCOMPARE(PendingUndo(PendingUndo::Hide{plan}).message(), u"Hidden \u201Cplan.png\u201D"_s);
        QCOMPARE(PendingUndo(PendingUndo::Hide{plan}).excluded(), setOf({u"p"_s}));
        QVERIFY(PendingUndo(PendingUndo::Delete{{u"p"_s}}) != PendingUndo(PendingUndo::DeleteAll{{u"p"_s}}));
    }

    void deleteListsEveryID()
    {
        ShelfState state;
        state.hold(PendingUndo::Delete{{u"c"_s, u"a"_s, u"b"_s}});
        const auto sent = state.commit();
        QVERIFY(sent);
        const auto* remove = std::get_if<EngineCommand::Delete>(&sent->command);
        QVERIFY(remove);
        QCOMPARE(setOf(remove->ids), setOf({u"a"_s, u"b"_s, u"c"_s}));
        // The set comparison would hide an id listed twice; the size shows it.
        QCOMPARE(remove->ids.size(), 3);
    }
};

VIREKO_TEST(ShelfStateTest)
#include "ShelfStateTest.moc"
