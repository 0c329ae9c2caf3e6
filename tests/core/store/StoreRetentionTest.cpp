// Hiding and unhiding, deletion and its marks, seen marks, the questions ingest asks, read offsets and
// the retention purge.
#include "core/store/Store.h"
#include "tests/core/store/StoreTestSupport.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;
using namespace vireko::test;
using namespace Qt::StringLiterals;

// Checks how a Store lets go of things: each test builds its own store in a temporary folder,
// calls it directly and reads the outcome back from its tables, its revision and the files on
// disk. Where the store stamps a date itself, a ManualClock moved by hand decides it, so the clock
// has to be set before the call that stamps. Tests about scheduled saves also pass a VirtualQueue
// and count its timers. Nothing is shared between tests, but within one the steps build on each
// other, and a revision is read just before the call whose effect it measures.
class StoreRetentionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hideAndUnhideKeepTheSeenTime()
    {
        QTemporaryDir dir;
        ManualClock clock;
        Store store(dir.path(), clock.clock());
        ShelfItem item = withCopy(store, makeItem(u"a"_s, Date(10), u"/src/a.png"_s), u"a"_s);
        store.upsert(item);
        store.markSeen({u"a"_s}, Date(20));
        // The local copy follows the store's change, so the whole-record comparisons below also
        // prove that the seen time survives.
        item.seenAt = Date(20);
        writeThumb(store, u"a"_s);

        clock.now = Date(30);
        store.hide(u"a"_s);
        QVERIFY(store.items().isEmpty());
        // The hiding time comes from the clock, 30, not from the item's creation at 10 or its seen
        // time of 20.
        QCOMPARE(store.hiddenItems().value(u"a"_s), (HiddenRecord{item, Date(30)}));
        QVERIFY(store.isHidden(u"a"_s));
        QVERIFY(store.isHiddenSourcePath(u"/src/a.png"_s));
        // Hiding leaves the files alone, since unhiding must bring back an item that can still be
        // shown.
        QVERIFY(exists(*item.fileURL) && exists(store.thumbURL(u"a"_s)));

        // Hiding again keeps the first time and record, and still makes a new revision.
        clock.now = Date(40);
        const qint64 revision = store.revision();
        store.hide(u"a"_s);
        QCOMPARE(store.revision(), revision + 1);
        QCOMPARE(store.hiddenItems().size(), 1);
        // The purge counts a hidden record's age from this date, so moving it to 40 would prolong
        // the record's stay.
        QCOMPARE(store.hiddenItems().value(u"a"_s).hiddenAt, Date(30));

        QVERIFY(store.unhide(u"a"_s));
        // The item returns whole, with its seen time of 20, although the clock has moved on to 40.
        QCOMPARE(store.items().value(u"a"_s), item);
        QVERIFY(!store.isHidden(u"a"_s));
        QVERIFY(!store.isHiddenSourcePath(u"/src/a.png"_s));
        QCOMPARE(derivedTablesMismatch(store), QString());

        // Unknown ids: hiding records the id, unhiding answers false and still drops it.
        store.hide(u"ghost"_s);
        QVERIFY(store.isHidden(u"ghost"_s));
        QVERIFY(!store.hiddenItems().contains(u"ghost"_s));
        // Read after the ghost was hidden, so the step of one belongs to unhide alone: its false
        // means that no item came back, not that nothing changed.
        const qint64 before = store.revision();
        QVERIFY(!store.unhide(u"ghost"_s));
        QVERIFY(!store.isHidden(u"ghost"_s));
        QCOMPARE(store.revision(), before + 1);
    }

    void deletionMarksAndFiles()
    {
        QTemporaryDir dir;
        ManualClock clock;
        Store store(dir.path(), clock.clock());
        const ShelfItem shown = withCopy(store, makeItem(u"shown"_s, Date(1), u"/src/s.png"_s), u"shown"_s);
        const ShelfItem hidden =
            withCopy(store, makeItem(u"hidden"_s, Date(1), u"/src/h.png"_s), u"hidden"_s);
        const ShelfItem kept = withCopy(store, makeItem(u"kept"_s, Date(1)), u"kept"_s);
        for (const ShelfItem& item : {shown, hidden, kept}) {
            store.upsert(item);
            writeThumb(store, item.id);
        }
        // Hidden before the clock moves, so that the batch below meets one item on the shelf and
        // one hidden record.
        store.hide(u"hidden"_s);

        clock.now = Date(50);
        const qint64 revision = store.revision();
        // Only the two known ids count. The unknown one gets no mark either, as the exact maps
        // below show, and the batch makes one revision, not one for each item.
        QCOMPARE(store.deleteItems({u"unknown"_s, u"shown"_s, u"hidden"_s}), 2);
        QCOMPARE(store.revision(), revision + 1);
        QCOMPARE(store.deleted(), (QMap<QString, Date>{{u"shown"_s, Date(50)}, {u"hidden"_s, Date(50)}}));
        QCOMPARE(store.deletedPaths(),
                 (QMap<QString, Date>{{u"/src/s.png"_s, Date(50)}, {u"/src/h.png"_s, Date(50)}}));
        for (const ShelfItem& item : {shown, hidden}) {
            QVERIFY(!exists(*item.fileURL));
            QVERIFY(!exists(store.thumbURL(item.id)));
        }
        QVERIFY(exists(*kept.fileURL));
        QVERIFY(store.hiddenItems().isEmpty());
        QVERIFY(store.isHidden(u"hidden"_s));  // the hidden set keeps a deleted item's id

        // "shown" has a mark but no record any more, so nothing is removed and the revision stays.
        QCOMPARE(store.deleteItems({u"unknown"_s, u"shown"_s}), 0);
        QCOMPARE(store.revision(), revision + 1);
        // The argument of deleteAll names what to spare. Only "kept" is left here, so sparing it
        // deletes nothing, while the empty list further down spares nothing and deletes it.
        QCOMPARE(store.deleteAll({u"kept"_s}), 0);
        QCOMPARE(store.revision(), revision + 1);
        QCOMPARE(store.deleteAll({}), 1);
        QVERIFY(store.items().isEmpty());
        QCOMPARE(derivedTablesMismatch(store), QString());
    }

    void hiddenRecordsAndTheCommands()
    {
        QTemporaryDir dir;
        ManualClock clock;
        Store store(dir.path(), clock.clock());
        // Each item names a session of its own, such as "s-spared-hidden", which the session check
        // at the end relies on.
        for (const QString& id : {u"shown"_s, u"hidden"_s, u"spared"_s, u"spared-hidden"_s})
            store.upsert(makeItem(id, Date(1), std::nullopt, u"s-"_s + id));
        store.hide(u"hidden"_s);
        store.hide(u"spared-hidden"_s);
        // Seen marks are for the shelf: a hidden record keeps its state and nothing changes.
        const qint64 revision = store.revision();
        store.markSeen({u"hidden"_s}, Date(5));
        QCOMPARE(store.revision(), revision);
        QVERIFY(!store.hiddenItems().value(u"hidden"_s).item.seenAt);
        // Deleting everything reaches hidden records too, sparing what is spared.
        clock.now = Date(9);
        // Of four records two are spared, which leaves one on the shelf and one hidden to delete.
        QCOMPARE(store.deleteAll({u"spared"_s, u"spared-hidden"_s}), 2);
        QCOMPARE(store.items().keys(), QStringList{u"spared"_s});
        QCOMPARE(store.hiddenItems().keys(), QStringList{u"spared-hidden"_s});
        QCOMPARE(store.deleted().keys(), (QStringList{u"hidden"_s, u"shown"_s}));
        // A session that only a hidden record names is not kept by it.
        store.upsert(Session(u"s-spared-hidden"_s, {}, {}, {}, Date(1), Date(2)));
        // The session's last date, 2, lies before the cutoff of 3, so only an item on the shelf
        // could have kept it.
        store.purge(Date(3));
        QVERIFY(!store.sessions().contains(u"s-spared-hidden"_s));
        QVERIFY(store.hiddenItems().contains(u"spared-hidden"_s));
    }

    void isDeleted_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("path");  // empty: none given
        QTest::addColumn<double>("createdAt");
        QTest::addColumn<bool>("deleted");
        // The rows are asked after "x" with path "/src/x.png" was deleted at 50. A mark covers
        // creation times up to and including its own.
        QTest::newRow("id, at the mark") << u"x"_s << QString() << 50.0 << true;
        QTest::newRow("id, a second later") << u"x"_s << QString() << 51.0 << false;
        // The id was never deleted, but the path has a mark at 50, so the same file coming back
        // under another id is still recognised.
        QTest::newRow("path, at the mark") << u"other"_s << u"/src/x.png"_s << 50.0 << true;
        QTest::newRow("path, later") << u"other"_s << u"/src/x.png"_s << 50.5 << false;
        // Even a creation time far before the mark doesn't help when neither the id nor a path
        // leads to one.
        QTest::newRow("no path: only the id counts") << u"other"_s << QString() << 1.0 << false;
        QTest::newRow("id later, path earlier") << u"x"_s << u"/src/x.png"_s << 51.0 << false;
    }

    void isDeleted()
    {
        QFETCH(QString, id);
        QFETCH(QString, path);
        QFETCH(double, createdAt);
        QFETCH(bool, deleted);
        QTemporaryDir dir;
        ManualClock clock;
        Store store(dir.path(), clock.clock());
        store.upsert(makeItem(u"x"_s, Date(1), u"/src/x.png"_s));
        // Set before the deletion, which stamps the id's mark and the path's mark with the same
        // 50.
        clock.now = Date(50);
        store.deleteItems({u"x"_s});
        // An optional holding an empty string would still be a given path, so the empty column
        // becomes no path at all.
        const auto sourcePath = path.isEmpty() ? std::nullopt : std::optional(path);
        QCOMPARE(store.isDeleted(id, sourcePath, Date(createdAt)), deleted);
    }

    void hasIngested()
    {
        QTemporaryDir dir;
        ManualClock clock;
        Store store(dir.path(), clock.clock());
        // Created at 100 and asked about at 10, this page would answer yes if its kind did not
        // rule it out.
        ShelfItem page = makeItem(u"Artifact:p"_s, Date(100), u"/src/page.html"_s);
        page.kind = ShelfItemKind::artifact;
        store.upsert(page);
        QVERIFY(!store.hasIngested(u"/src/page.html"_s, Date(10)));  // artifacts never answer for a file

        store.upsert(makeItem(u"h"_s, Date(100), u"/src/h.png"_s));
        store.hide(u"h"_s);
        // A hidden record answers like one on the shelf: true up to its creation time of 100,
        // false half a second later.
        QVERIFY(store.hasIngested(u"/src/h.png"_s, Date(100)));
        QVERIFY(!store.hasIngested(u"/src/h.png"_s, Date(100.5)));

        store.upsert(makeItem(u"s"_s, Date(200), u"/src/s.png"_s));
        QVERIFY(store.hasIngested(u"/src/s.png"_s, Date(150)));
        clock.now = Date(300);
        store.deleteItems({u"s"_s});
        // The item created at 200 is gone, so the deletion mark answers instead and reaches up to
        // 300.
        QVERIFY(store.hasIngested(u"/src/s.png"_s, Date(300)));
        QVERIFY(!store.hasIngested(u"/src/s.png"_s, Date(301)));
        QVERIFY(!store.hasIngested(u"/src/none.png"_s, Date(0)));
    }

    void markSeenSetsOnlyTheFirstTime()
    {
        QTemporaryDir dir;
        Store store(dir.path());
        store.upsert(makeItem(u"a"_s, Date(1)));
        store.upsert(makeItem(u"b"_s, Date(1)));
        store.markSeen({u"a"_s, u"ghost"_s}, Date(5));
        const qint64 revision = store.revision();
        // Clears the dirty flag left by the changes so far, so that the check below sees only what
        // the repeated call does.
        store.flush();
        store.markSeen({u"a"_s, u"ghost"_s}, Date(9));
        QCOMPARE(store.items().value(u"a"_s).seenAt, std::optional(Date(5)));
        QCOMPARE(store.revision(), revision);
        QVERIFY(!StoreInspector::indexDirty(store));
        // One id that changes is enough for a new revision: "b" gets 9 while "a" keeps its 5.
        store.markSeen({u"a"_s, u"b"_s}, Date(9));
        QCOMPARE(store.items().value(u"b"_s).seenAt, std::optional(Date(9)));
        QCOMPARE(store.items().value(u"a"_s).seenAt, std::optional(Date(5)));
        QCOMPARE(store.revision(), revision + 1);
    }

    void purgeKeepsWhatLiesExactlyAtTheCutoff()
    {
        QTemporaryDir dir;
        ManualClock clock;
        VirtualQueue queue;
        Store store(dir.path(), clock.clock(), &queue);
        const Date cutoff(1000);
        // Half a second before the cutoff, so each pair below differs only in the side of the
        // boundary it falls on.
        const Date before(999.5);

        // Items: at the cutoff stays, before it goes with its files.
        const ShelfItem atCutoff =
            withCopy(store, makeItem(u"at"_s, cutoff, std::nullopt, u"old"_s), u"at"_s);
        const ShelfItem old = withCopy(store, makeItem(u"old"_s, before, std::nullopt, u"gone"_s), u"old"_s);
        ShelfItem versioned =
            withCopy(store, makeItem(u"ver"_s, Date(2000), std::nullopt, u"new"_s), u"ver"_s);
        // The item itself is recent, so only its versions are up for removal: the one at 999.5
        // goes, the one at 1000 stays.
        versioned.versions = QList<ItemVersion>{copiedVersion(store, u"ver-old"_s, before),
                                                copiedVersion(store, u"ver-at"_s, cutoff)};
        for (const ShelfItem& item : {atCutoff, old, versioned})
            store.upsert(item);
        // Hidden records count from their hiding.
        store.upsert(makeItem(u"hid-before"_s, Date(5000)));
        // Created at 1 but hidden at 1000, it stays, while "hid-before", created at 5000 and
        // hidden at 999.5, goes.
        store.upsert(makeItem(u"hid-at"_s, Date(1)));
        clock.now = before;
        store.hide(u"hid-before"_s);
        clock.now = cutoff;
        store.hide(u"hid-at"_s);
        // Marks.
        store.upsert(makeItem(u"del-at"_s, Date(1), u"/src/at.png"_s));
        store.upsert(makeItem(u"del-before"_s, Date(1), u"/src/before.png"_s));
        // The clock still stands at the cutoff from the last hiding, so this mark is dated 1000.
        // The clock then goes back to date the other one 999.5.
        store.deleteItems({u"del-at"_s});
        clock.now = before;
        store.deleteItems({u"del-before"_s});
        // Sessions: "old" has a remaining item, "gone" lost its only one, "new" is recent.
        store.upsert(Session(u"old"_s, {}, {}, {}, Date(1), Date(2)));
        // Its only item is removed by the same purge, so items have to go before sessions are
        // judged, or this one would outlast the call.
        store.upsert(Session(u"gone"_s, {}, {}, {}, Date(1), before));
        store.upsert(Session(u"new"_s, {}, {}, {}, Date(1), cutoff));
        // An old prompt stays as long as its session does. Without the session its own date
        // decides, so "p-gone" at 999.5 goes and "p-gone-at" at 1000 stays.
        store.upsert(Prompt{u"p-old"_s, u"old"_s, Date(1), u"a"_s});
        store.upsert(Prompt{u"p-gone"_s, u"gone"_s, before, u"b"_s});
        store.upsert(Prompt{u"p-gone-at"_s, u"gone"_s, cutoff, u"c"_s});
        // Both checks carry the same old date, so what tells them apart is whether their session
        // remains.
        store.setTitleChecked(u"gone"_s, Date(1));
        store.setTitleChecked(u"old"_s, Date(1));
        const QString transcript = dir.path() + u"/live.jsonl"_s;
        writeFile(transcript, "{}\n");
        store.setOffset(3, transcript);
        // This file is never created. An offset lasts as long as its transcript exists, whatever
        // the cutoff.
        store.setOffset(9, dir.path() + u"/vanished.jsonl"_s);
        // Lets the saves scheduled by the setup run, so that dirty offsets after the purge can
        // only come from the purge.
        queue.advance(10.0);

        const qint64 revision = store.revision();
        const QStringList removed = store.purge(cutoff);
        // Only items removed from the shelf are named; the purged hidden record "hid-before" is
        // not among them.
        QCOMPARE(removed, QStringList{u"old"_s});
        QCOMPARE(store.items().keys(), (QStringList{u"at"_s, u"ver"_s}));
        QVERIFY(!exists(*old.fileURL));
        QVERIFY(exists(*atCutoff.fileURL));
        // Copied by value, because value() returns a temporary item and a reference into it would
        // dangle.
        const auto versions = *store.items().value(u"ver"_s).versions;
        QCOMPARE(versions.size(), 1);
        QCOMPARE(versions[0].createdAt, cutoff);
        // The local item still holds the file locations of both versions, including the one the
        // store has dropped.
        QVERIFY(!exists(versioned.versions->at(0).fileURL));
        QVERIFY(exists(versioned.versions->at(1).fileURL));
        QCOMPARE(store.hiddenItems().keys(), QStringList{u"hid-at"_s});
        QVERIFY(store.isHidden(u"hid-before"_s));  // the hidden set is not purged
        QCOMPARE(store.deleted().keys(), QStringList{u"del-at"_s});
        QCOMPARE(store.deletedPaths().keys(), QStringList{u"/src/at.png"_s});
        QCOMPARE(store.sessions().keys(), (QStringList{u"new"_s, u"old"_s}));
        QCOMPARE(store.prompts().keys(), (QStringList{u"p-gone-at"_s, u"p-old"_s}));
        QCOMPARE(store.titleChecks().keys(), QStringList{u"old"_s});
        QCOMPARE(store.offsets().keys(), QStringList{transcript});
        QCOMPARE(store.revision(), revision + 1);
        QVERIFY(StoreInspector::offsetsDirty(store));
        QCOMPARE(derivedTablesMismatch(store), QString());

        // A second purge finds nothing: no revision, no save scheduled.
        queue.advance(10.0);
        // The saves of the first purge are done, so a timer counted below would belong to the
        // second.
        QCOMPARE(queue.pendingTimers(), std::size_t(0));
        QVERIFY(store.purge(cutoff).isEmpty());
        QCOMPARE(store.revision(), revision + 1);
        QVERIFY(!StoreInspector::indexDirty(store) && !StoreInspector::offsetsDirty(store));
        QCOMPARE(queue.pendingTimers(), std::size_t(0));
    }

    void purgeOfVersionsAloneIsAChange()
    {
        QTemporaryDir dir;
        Store store(dir.path());
        ShelfItem item = withCopy(store, makeItem(u"a"_s, Date(2000)), u"a"_s);
        item.versions = QList<ItemVersion>{copiedVersion(store, u"v"_s, Date(10))};
        store.upsert(item);
        store.upsert(makeItem(u"h"_s, Date(2000)));
        const qint64 revision = store.revision();
        // The list is empty because no item went. The change shows only in the revision, so
        // callers can't take an empty list for "nothing changed".
        QVERIFY(store.purge(Date(1000)).isEmpty());
        // When the last version goes, the optional is reset rather than left holding an empty
        // list.
        QVERIFY(!store.items().value(u"a"_s).versions.has_value());
        QVERIFY(!exists(item.versions->at(0).fileURL));
        QCOMPARE(store.revision(), revision + 1);
    }

    void setOffsetWithTheStoredValueSchedulesNothing()
    {
        QTemporaryDir dir;
        VirtualQueue queue;
        Store store(dir.path(), &Date::now, &queue);
        store.setOffset(7, u"/t.jsonl"_s);
        QCOMPARE(queue.pendingTimers(), std::size_t(1));
        // Five seconds are enough for the offsets' save to run, which clears both the timer and
        // the dirty flag.
        queue.advance(5.0);
        QCOMPARE(queue.pendingTimers(), std::size_t(0));
        store.setOffset(7, u"/t.jsonl"_s);
        QCOMPARE(queue.pendingTimers(), std::size_t(0));
        QVERIFY(!StoreInspector::offsetsDirty(store));
        store.setOffset(8, u"/t.jsonl"_s);
        QCOMPARE(store.offsets().value(u"/t.jsonl"_s), quint64(8));
        QCOMPARE(queue.pendingTimers(), std::size_t(1));
        // Three calls and two real changes later the revision is still 0: read offsets don't count
        // towards it.
        QCOMPARE(store.revision(), 0);
    }
};

// The class is declared in a source file, not a header, so the moc output has to be included here
// to define what Q_OBJECT declares.
VIREKO_TEST(StoreRetentionTest)
#include "StoreRetentionTest.moc"
