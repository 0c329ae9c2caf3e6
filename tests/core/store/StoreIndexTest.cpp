// Loading and writing "index.json" and "offsets.json": the written form, strict reading, backups of an
// unreadable index, stale temporaries and a restart with a full store.
#include "core/model/Hex.h"
#include "core/store/Store.h"
#include "tests/core/store/StoreCases.h"
#include "tests/core/store/StoreTestSupport.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;
using namespace vireko::test;
using namespace Qt::StringLiterals;

// Builds real stores in temporary folders and checks what they write against the bytes on disk,
// and what they load against hand-written files. Two helpers serve the tests: one parses a saved
// file, the other fills a store with mixed records through the public calls. A restart is played
// by opening a second Store on the same folder, usually after a flush, since that is what puts the
// first one's state on disk. Time comes from a manual clock wherever a test depends on it, so
// dates in files and backup names can be compared exactly.
Q_DECLARE_METATYPE(QByteArray)

namespace {

// Parse errors are dropped: malformed text gives an empty object, so a broken file shows up as a
// missing key or an empty value in the caller's comparison, not as a failure here.
QJsonObject readObject(const QString& path)
{
    return QJsonDocument::fromJson(readFile(path)).object();
}

// A store full of every kind of record, with files, versions and marks.
void fill(Store& store, ManualClock& clock, int count)
{
    // The moduli 3, 4, 5, 6, 7 and 9 used in this function leave optional fields set on some
    // records and absent on others, in differing combinations, so both forms are written and read
    // back.
    for (int s = 0; s < 20; ++s) {
        Session session(u"session-%1"_s.arg(s), u"slug-%1"_s.arg(s), u"/work/p%1"_s.arg(s), std::nullopt,
                        Date(600000000.25 + s), Date(600001000.5 + s));
        if (s % 3 == 0) session.aiTitle = u"Title é %1"_s.arg(s);
        store.upsert(session);
    }
    // Sixty prompts over twenty sessions give three to a session: prompt-5, prompt-25 and
    // prompt-45 belong to session-5. The text holds a line break, which the index has to escape.
    for (int p = 0; p < 60; ++p)
        store.upsert(Prompt{u"prompt-%1"_s.arg(p), u"session-%1"_s.arg(p % 20), Date(600000500.125 + p),
                            u"draw a chart\nline %1"_s.arg(p)});
    for (int i = 0; i < count; ++i) {
        // Every seventh id gets a suffix that Store::baseID cuts off, so the content table has
        // keys that differ from the item ids.
        const QString id = Hex::sha256(QByteArray::number(i)) + (i % 7 == 0 ? u"~claude"_s : QString());
        // Steps of 0.001 have no exact binary form, unlike the quarters and halves used for other
        // dates here, so a restart compares equal only if dates are written with enough digits.
        // Even items have no source path, which keeps them out of the path table.
        ShelfItem item = makeItem(id, Date(600002000.0 + i * 0.001),
                                  i % 2 ? std::optional(u"/tmp/scratch/file %1.png"_s.arg(i)) : std::nullopt,
                                  u"session-%1"_s.arg(i % 20));
        item = withCopy(store, item, u"c%1"_s.arg(i));
        if (i % 4 == 0)
            item.versions = QList<ItemVersion>{copiedVersion(store, u"v%1"_s.arg(i), Date(599999999.5))};
        if (i % 5 == 0) item.seenAt = Date(600003000.75);
        if (i % 6 == 0) item.promptID = u"prompt-%1"_s.arg(i % 60);
        item.width = 640 + i;
        item.height = 480;
        item.captureID = i % 9 == 0 ? std::optional(u"cap-%1"_s.arg(i)) : std::nullopt;
        store.upsert(item);
    }
    // The ids are copied out before anything is hidden, because hiding takes items out of the
    // table they come from.
    const QStringList ids = store.items().keys();
    // Hides one id in ten and moves the clock before each, so the hidden records carry different
    // times. With 400 items this hides 40, at positions 0, 10 and so on to 390.
    for (int i = 0; i < ids.size(); i += 10) {
        clock.now = clock.now + 1.5;
        store.hide(ids[i]);
    }
    // An id without an item can be hidden too. It joins the set of hidden ids but has no record to
    // put among the hidden items.
    store.hide(u"never-stored"_s);
    // Positions 1 and 3 are not multiples of ten, so these two items are still visible and leave
    // deletion marks. The function needs a count of at least 4 for these positions to exist.
    store.deleteItems({ids[1], ids[3]});
    for (int s = 0; s < 20; s += 2)
        store.setTitleChecked(u"session-%1"_s.arg(s), Date(600004000.0 + s));
    for (int t = 0; t < 50; ++t)
        store.setOffset(quint64(t) * 1000003u, u"/home/u/.claude/projects/p/%1.jsonl"_s.arg(t));
}

}  // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first to fill the rows
// for the slot of the same name. Renaming one of such a pair means renaming the other.
class StoreIndexTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstSaveWritesEveryKeySortedAndCompact()
    {
        QTemporaryDir dir;
        ManualClock clock;
        Store store(dir.path(), clock.clock());
        QVERIFY(store.isFirstRun());
        QVERIFY(!store.previousRunAt());
        // Opening a store creates its folders but no index; that appears only with a save, and
        // until then the folder still counts as a first run.
        QVERIFY(exists(store.itemsDir()) && exists(store.thumbsDir()));
        QVERIFY(!exists(store.indexPath()));
        QVERIFY(backups(dir.path()).isEmpty());

        // Nothing has been changed yet, and the flush still writes both files. The empty tables
        // are written out as empty lists or objects, and lastRunAt is the manual clock's time.
        store.flush();
        QCOMPARE(
            readFile(store.indexPath()),
            QByteArray(
                "{\"deleted\":{},\"deletedPaths\":{},\"hidden\":[],\"hiddenItems\":[],\"items\":[],"
                "\"lastRunAt\":700000000,\"prompts\":[],\"sessions\":[],\"titleChecks\":{},\"version\":1}"));
        QCOMPARE(readFile(store.offsetsPath()), QByteArray("{}"));

        // With records in every table, every object at every depth keeps its keys in order.
        fill(store, clock, 12);
        store.flush();
        const QByteArray written = readFile(store.indexPath());
        QCOMPARE(compactSortedFault(written), QString());
        QCOMPARE(compactSortedFault(readFile(store.offsetsPath())), QString());
        const QJsonObject object = readObject(store.indexPath());
        // The ten keys are those of the empty index above. The list of paths to retry is left out
        // while it is empty, so it would make an eleventh.
        QCOMPARE(object.keys().size(), 10);
        QVERIFY(!object.value("items"_L1).toArray().isEmpty());
        QVERIFY(!object.value("hiddenItems"_L1).toArray().isEmpty());
        QVERIFY(!object.value("titleChecks"_L1).toObject().isEmpty());
        // The other hidden ids begin with hex digits, which sort before "n", so the id without an
        // item must come last.
        QCOMPARE(object.value("hidden"_L1).toArray().last().toString(), u"never-stored"_s);

        // Written record by record, the index is byte for byte what Qt writes for it as one compact JSON
        // document, also with the paths to retry that only sometimes appear.
        store.setRetry(u"/w/b é.png"_s, true);
        store.flush();
        const QByteArray streamed = readFile(store.indexPath());
        // Reading the index back first proves that both optional parts, the retry list and the
        // last run, are present, so the byte comparison below really covers them.
        const std::optional<Store::Index> index = Store::Index::fromJson(streamed);
        QVERIFY(index && index->retry && index->lastRunAt);
        QCOMPARE(streamed, QJsonDocument::fromJson(streamed).toJson(QJsonDocument::Compact));
    }

    // Marking a path with true adds it and with false takes it out again. The paths go in as b, a,
    // c and come back as a, b, so the list is saved in order and without the withdrawn one.
    void pathsToRetryLastAcrossARestart()
    {
        QTemporaryDir dir;
        ManualClock clock;
        {
            Store store(dir.path(), clock.clock());
            store.setRetry(u"/w/b.png"_s, true);
            store.setRetry(u"/w/a.png"_s, true);
            store.setRetry(u"/w/c.png"_s, true);
            store.setRetry(u"/w/c.png"_s, false);
            QVERIFY(StoreInspector::indexDirty(store));
            store.flush();
            QCOMPARE(readObject(store.indexPath()).value("retry"_L1).toArray(),
                     QJsonArray({u"/w/a.png"_s, u"/w/b.png"_s}));
        }
        Store again(dir.path(), clock.clock());
        QCOMPARE(again.retryPaths(), (Store::IdSet{u"/w/a.png"_s, u"/w/b.png"_s}));
        // A damaged list costs only itself.
        writeFile(again.indexPath(), R"({"items":[],"sessions":[],"prompts":[],"retry":[1]})");
        Store damaged(dir.path(), clock.clock());
        QVERIFY(!damaged.isFirstRun());
        QVERIFY(damaged.retryPaths().empty());
    }

    // The first surrogate of U+1F600 is 0xD83D, below 0xFFFD, so a plain QString comparison would
    // put the emoji third instead of last.
    void hiddenIDsAreSavedInCodePointOrder()
    {
        QTemporaryDir dir;
        ManualClock clock;
        Store store(dir.path(), clock.clock());
        // U+FFFD lies before U+1F600 by code point, after its surrogates by UTF-16 unit.
        for (const QString& id : {u"\U0001F600"_s, u"\uFFFD"_s, u"z"_s, u"\u00E9"_s})
            store.hide(id);
        store.flush();
        QCOMPARE(readObject(store.indexPath()).value("hidden"_L1).toArray(),
                 QJsonArray({u"z"_s, u"\u00E9"_s, u"\uFFFD"_s, u"\U0001F600"_s}));
    }

    // Equal ids in a list do not make the index unreadable. The session keeps lastActive 2, not
    // the later 7, so position decides and not the newer date.
    void theFirstOfTwoEqualIDsIsKept()
    {
        QTemporaryDir dir;
        writeFile(dir.path() + u"/index.json"_s,
                  R"({"items":[],"sessions":[{"id":"s","startedAt":1,"lastActive":2},)"
                  R"({"id":"s","startedAt":1,"lastActive":7}],)"
                  R"("prompts":[{"id":"p","sessionID":"s","at":1,"text":"first"},)"
                  R"({"id":"p","sessionID":"s","at":1,"text":"second"}]})");
        ManualClock clock;
        Store store(dir.path(), clock.clock());
        QCOMPARE(store.sessions().size(), 1);
        QCOMPARE(store.sessions().value(u"s"_s).lastActive, Date(2));
        QCOMPARE(store.prompts().value(u"p"_s).text, u"first"_s);
    }

    void load_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("hiddenItems");
        QTest::addColumn<QString>("titleOfA");
        QTest::addColumn<bool>("tablesXY");
        QTest::addColumn<std::optional<Date>>("lastRunAt");
        for (const IndexCase& c : indexCases())
            QTest::newRow(c.name) << c.json << c.items << c.hiddenItems << c.titleOfA << c.tablesXY
                                  << c.lastRunAt;
    }

    void load()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, items);
        QFETCH(int, hiddenItems);
        QFETCH(QString, titleOfA);
        QFETCH(bool, tablesXY);
        QFETCH(std::optional<Date>, lastRunAt);
        QTemporaryDir dir;
        writeFile(dir.path() + u"/index.json"_s, json);
        ManualClock clock;
        // The backup name has whole seconds, so the .75 must be cut off, not rounded up: the name
        // ends in 30, not 31.
        clock.now = Date::fromUnix(1773584730.75);  // 2026-03-15 14:25:30 UTC
        Store store(dir.path(), clock.clock());
        // An unreadable index is moved, not copied: its path is empty afterwards and the backup
        // holds the same bytes. The store then starts empty as on a first run, so the checks
        // further down do not apply.
        if (items < 0) {
            QVERIFY(store.isFirstRun());
            QVERIFY(store.items().isEmpty() && store.sessions().isEmpty() && store.prompts().isEmpty());
            QVERIFY(!exists(store.indexPath()));
            QCOMPARE(backups(dir.path()), QStringList{u"index.unreadable-20260315T142530.json"_s});
            QCOMPARE(readFile(dir.path() + u"/index.unreadable-20260315T142530.json"_s), json);
            return;
        }
        QVERIFY(!store.isFirstRun());
        QVERIFY(backups(dir.path()).isEmpty());
        QCOMPARE(store.items().size(), items);
        QCOMPARE(store.hiddenItems().size(), hiddenItems);
        QCOMPARE(derivedTablesMismatch(store), QString());
        if (!titleOfA.isEmpty()) QCOMPARE(store.items().value(u"a"_s).title, titleOfA);
        if (tablesXY) {
            QCOMPARE(store.hidden(), (Store::IdSet{u"x"_s, u"y"_s}));
            QCOMPARE(store.deleted().value(u"x"_s), Date(5));
            QCOMPARE(store.deletedPaths().value(u"/p"_s), Date(5.5));
            QCOMPARE(store.titleChecks().value(u"s"_s), Date(9));
        }
        QCOMPARE(store.previousRunAt(), lastRunAt);
    }

    // The clock stands still, so both backups want the same name. The first one must keep its name
    // and bytes, and the second gets a UUID added instead of replacing it.
    void secondBackupInTheSameSecondGetsAUuid()
    {
        QTemporaryDir dir;
        ManualClock clock;
        clock.now = Date::fromUnix(1773584730.0);
        writeFile(dir.path() + u"/index.json"_s, "first");
        {
            Store store(dir.path(), clock.clock());
        }
        writeFile(dir.path() + u"/index.json"_s, "second");
        {
            Store store(dir.path(), clock.clock());
        }
        const QStringList names = backups(dir.path());
        QCOMPARE(names.size(), 2);
        QVERIFY(names.contains(u"index.unreadable-20260315T142530.json"_s));
        QCOMPARE(readFile(dir.path() + u"/index.unreadable-20260315T142530.json"_s), QByteArray("first"));
        const QRegularExpression uuidName(
            u"^index\\.unreadable-20260315T142530-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.json$"_s);
        // Takes whichever name is not the plain one, so the check does not depend on the order of
        // the list.
        const QString second = names[0] == u"index.unreadable-20260315T142530.json"_s ? names[1] : names[0];
        QVERIFY2(uuidName.match(second).hasMatch(), qPrintable(second));
        QCOMPARE(readFile(dir.path() + u'/' + second), QByteArray("second"));
    }

    void unreadableOffsetsStartEmptyAndAreReplaced_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("malformed") << QByteArray("{\"a\":");
        QTest::newRow("a list") << QByteArray("[1,2]");
        // One bad entry costs the whole table: "/a" is valid here, yet the test expects no offsets
        // at all.
        QTest::newRow("negative") << QByteArray("{\"/a\":5,\"/b\":-1}");
        QTest::newRow("fraction") << QByteArray("{\"/a\":5.5}");
        QTest::newRow("text") << QByteArray("{\"/a\":\"5\"}");
    }

    void unreadableOffsetsStartEmptyAndAreReplaced()
    {
        QFETCH(QByteArray, json);
        QTemporaryDir dir;
        writeFile(dir.path() + u"/offsets.json"_s, json);
        VirtualQueue queue;
        Store store(dir.path(), &Date::now, &queue);
        QVERIFY(store.offsets().isEmpty());
        QCOMPARE(readFile(store.offsetsPath()), json);  // untouched, no backup
        QVERIFY(backups(dir.path()).isEmpty());
        store.setOffset(42, u"/t.jsonl"_s);
        // No flush is called. The change schedules a save on the queue, and advancing the virtual
        // queue lets it run without waiting in real time.
        queue.advance(5.0);
        QCOMPARE(readFile(store.offsetsPath()), QByteArray("{\"/t.jsonl\":42}"));
    }

    void storedFileThatIsNoRegularFileIsMovedAside_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fifo");
        QTest::addColumn<QString>("asidePrefix");
        QTest::newRow("index is a pipe") << u"index.json"_s << true << u"index.unreadable-"_s;
        QTest::newRow("offsets are a pipe") << u"offsets.json"_s << true << u"offsets.unreadable-"_s;
        QTest::newRow("index is a folder") << u"index.json"_s << false << u"index.unreadable-"_s;
        QTest::newRow("offsets are a folder") << u"offsets.json"_s << false << u"offsets.unreadable-"_s;
    }

    void storedFileThatIsNoRegularFileIsMovedAside()
    {
        QFETCH(QString, name);
        QFETCH(bool, fifo);
        QFETCH(QString, asidePrefix);
        QTemporaryDir dir;
        const QString path = dir.path() + u'/' + name;
        if (fifo)
            makeFifo(path);
        else
            QVERIFY(QDir().mkpath(path));
        ManualClock clock;
        std::unique_ptr<Store> store;
        // Opening a named pipe for reading blocks until someone opens it for writing, so a store
        // that simply opened the file would hang at start. The store is built inside the lambda
        // for that reason and kept in a pointer to outlive it.
        QVERIFY(returnsWithoutWaitingOn(path,
                                        [&] { store = std::make_unique<Store>(dir.path(), clock.clock()); }));
        QVERIFY(store->isFirstRun());
        QVERIFY(store->offsets().isEmpty());
        QVERIFY(!exists(path));
        // The filter needs System to list a pipe and Dirs to list a folder; with Files alone the
        // moved entry would be missed.
        const QStringList aside =
            QDir(dir.path())
                .entryList({asidePrefix + u'*'},
                           QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
        QCOMPARE(aside.size(), 1);
        // Both files can be written again.
        store->setOffset(3, u"/t.jsonl"_s);
        store->flush();
        QCOMPARE(readFile(store->offsetsPath()), QByteArray("{\"/t.jsonl\":3}"));
        QVERIFY(!Store(dir.path()).isFirstRun());
    }

    void offsetsLoad()
    {
        QTemporaryDir dir;
        writeFile(dir.path() + u"/offsets.json"_s, "{\"/a b.jsonl\":0,\"/c.jsonl\":9007199254740993}");
        Store store(dir.path());
        // The default of 7 tells a stored 0 from a missing entry, which would otherwise both read
        // as 0.
        QCOMPARE(store.offsets().value(u"/a b.jsonl"_s, 7), quint64(0));
        // This is 2^53 + 1, which a double cannot hold; read as a double it would come back as
        // 9007199254740992.
        QCOMPARE(store.offsets().value(u"/c.jsonl"_s), quint64(9007199254740993ULL));
        QVERIFY(store.isFirstRun());  // the offsets say nothing about the index
    }

    // The first store leaves a valid index and the folders behind. The next start clears
    // temporaries from all three folders but keeps keep.png, although no item names it: only the
    // temporary name marks a file for removal here.
    void staleTemporariesAreRemovedAtStart()
    {
        QTemporaryDir dir;
        ManualClock clock;
        {
            Store(dir.path(), clock.clock()).flush();
        }
        for (const QString& folder : {dir.path(), dir.path() + u"/items"_s, dir.path() + u"/thumbs"_s})
            writeFile(folder + u"/.vireko-tmp-0123456789abcdef"_s, "half written");
        writeFile(dir.path() + u"/items/keep.png"_s, "copy");
        Store store(dir.path(), clock.clock());
        QVERIFY(!store.isFirstRun());
        for (const QString& folder : {dir.path(), dir.path() + u"/items"_s, dir.path() + u"/thumbs"_s})
            QVERIFY(!exists(folder + u"/.vireko-tmp-0123456789abcdef"_s));
        QVERIFY(exists(dir.path() + u"/items/keep.png"_s));
    }

    void restartBringsEverythingBack()
    {
        QTemporaryDir dir;
        ManualClock clock;
        VirtualQueue queue;
        auto first = std::make_unique<Store>(dir.path(), clock.clock(), &queue);
        fill(*first, clock, 400);
        QVERIFY(first->items().size() > 300);
        QVERIFY(first->hiddenItems().size() >= 40);
        // Moves the save away from the last hide, so the recorded last run cannot be confused with
        // a time set while filling. The later step of 3600 likewise separates the previous run
        // from the new launch.
        clock.now = clock.now + 60.0;
        first->flush();
        const Date lastRun = clock.now;
        clock.now = clock.now + 3600.0;

        Store second(dir.path(), clock.clock(), &queue);
        QVERIFY(!second.isFirstRun());
        QCOMPARE(second.previousRunAt(), std::optional(lastRun));
        QCOMPARE(second.launchedAt(), clock.now);
        QVERIFY(second.items() == first->items());
        QVERIFY(second.sessions() == first->sessions());
        QVERIFY(second.prompts() == first->prompts());
        QVERIFY(second.hiddenItems() == first->hiddenItems());
        QCOMPARE(second.hidden(), first->hidden());
        QCOMPARE(second.deleted(), first->deleted());
        QCOMPARE(second.deletedPaths(), first->deletedPaths());
        QCOMPARE(second.titleChecks(), first->titleChecks());
        QCOMPARE(second.offsets(), first->offsets());
        // These lookup tables are not among the index's keys, so the second store has to rebuild
        // them from its records and arrive at the same contents.
        QCOMPARE(StoreInspector::idsByContent(second), StoreInspector::idsByContent(*first));
        QCOMPARE(StoreInspector::idsByPath(second), StoreInspector::idsByPath(*first));
        QCOMPARE(StoreInspector::hiddenIDsByPath(second), StoreInspector::hiddenIDsByPath(*first));
        QCOMPARE(StoreInspector::copyRefs(second), StoreInspector::copyRefs(*first));
        // Loading counts as no change, however many records it brings in.
        QCOMPARE(second.revision(), 0);
        first.reset();
        QCOMPARE(derivedTablesMismatch(second), QString());
    }
};

VIREKO_TEST(StoreIndexTest)
#include "StoreIndexTest.moc"
