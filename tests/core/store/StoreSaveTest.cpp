// The debounced saves in virtual time, flush(), stores without an autosave queue and failed saves.
#include "core/model/Log.h"
#include "core/store/Store.h"
#include "tests/core/store/StoreTestSupport.h"
#include "tests/support/InlineQueue.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cmath>
#include <future>

using namespace vireko;
using namespace vireko::test;
using namespace Qt::StringLiterals;

namespace {

// The store's clock follows the virtual queue (plus `ahead`, time that long work spends while it holds
// the queue), so "lastRunAt" tells when a save ran. With a writer, the saves are handed to one that runs
// them at once.
struct Rig {
    explicit Rig(bool withWriter = false)
        : store(
              dir.path(), [this] { return Date(queue.now() + ahead); }, &queue, 2.0, 5.0,
              withWriter ? &writer : nullptr)
    {
    }
    QTemporaryDir dir;
    VirtualQueue queue{1000.0};
    InlineQueue writer;
    double ahead = 0;
    Store store;

    std::optional<double> indexWrittenAt() const
    {
        const QByteArray bytes = readFile(store.indexPath());
        if (bytes.isEmpty()) return std::nullopt;
        return QJsonDocument::fromJson(bytes).object().value("lastRunAt"_L1).toDouble();
    }
    qsizetype indexItems() const
    {
        return QJsonDocument::fromJson(readFile(store.indexPath()))
            .object()
            .value("items"_L1)
            .toArray()
            .size();
    }
};

}  // namespace

class StoreSaveTest : public QObject {
    Q_OBJECT
    // The saves on the autosave queue itself, or handed to a writer.
    static void savingWays()
    {
        QTest::addColumn<bool>("withWriter");
        QTest::newRow("on the queue") << false;
        QTest::newRow("on a writer") << true;
    }

private Q_SLOTS:
    void tenChangesGiveOneWriteAfterTheDelay_data() { savingWays(); }
    void tenChangesGiveOneWriteAfterTheDelay()
    {
        QFETCH(bool, withWriter);
        Rig rig(withWriter);
        for (int i = 0; i < 10; ++i) {
            rig.store.upsert(makeItem(u"item-%1"_s.arg(i), Date(i)));
            rig.queue.advance(0.1875);
        }
        rig.queue.advance(0.0625);
        QCOMPARE(rig.queue.now(), 1001.9375);
        QVERIFY(!rig.indexWrittenAt());
        QVERIFY(StoreInspector::indexDirty(rig.store));
        rig.queue.advance(0.0625);
        QCOMPARE(rig.indexWrittenAt(), std::optional(1002.0));
        QCOMPARE(rig.indexItems(), 10);
        QVERIFY(!StoreInspector::indexDirty(rig.store));
        QVERIFY(!exists(rig.store.offsetsPath()));  // only the index changed

        // Nothing more is written until the next change, which starts a new delay.
        rig.queue.advance(30.0);
        QCOMPARE(rig.indexWrittenAt(), std::optional(1002.0));
        rig.store.upsert(makeItem(u"late"_s, Date(1)));
        rig.queue.advance(1.5);
        QCOMPARE(rig.indexWrittenAt(), std::optional(1002.0));
        rig.queue.advance(0.5);
        QCOMPARE(rig.indexWrittenAt(), std::optional(1034.0));
        QCOMPARE(rig.indexItems(), 11);
    }

    void anOffsetsSaveAlsoWritesADirtyIndex_data() { savingWays(); }
    void anOffsetsSaveAlsoWritesADirtyIndex()
    {
        QFETCH(bool, withWriter);
        Rig rig(withWriter);
        rig.store.setOffset(10, u"/t/a.jsonl"_s);
        QCOMPARE(rig.store.revision(), 0);
        QVERIFY(!StoreInspector::indexDirty(rig.store));
        rig.queue.advance(4.0);
        QVERIFY(!exists(rig.store.offsetsPath()));
        rig.store.upsert(makeItem(u"a"_s, Date(1)));  // its own save would come at 1006
        rig.store.setOffset(20, u"/t/a.jsonl"_s);
        rig.queue.advance(1.0);
        QCOMPARE(readFile(rig.store.offsetsPath()), QByteArray("{\"/t/a.jsonl\":20}"));
        QCOMPARE(rig.indexWrittenAt(), std::optional(1005.0));
        QCOMPARE(rig.indexItems(), 1);
        rig.queue.advance(5.0);
        QCOMPARE(rig.indexWrittenAt(), std::optional(1005.0));  // the index save found nothing to do
        QCOMPARE(rig.queue.pendingTimers(), std::size_t(0));
    }

    void offsetsAreNeverWrittenAheadOfTheIndex_data() { savingWays(); }
    void offsetsAreNeverWrittenAheadOfTheIndex()
    {
        QFETCH(bool, withWriter);
        Rig rig(withWriter);
        rig.store.flush();
        // The index cannot be replaced while a folder stands in its place.
        QVERIFY(QFile::remove(rig.store.indexPath()));
        QVERIFY(QDir().mkpath(rig.store.indexPath()));
        rig.store.upsert(makeItem(u"a"_s, Date(1)));
        rig.store.setOffset(20, u"/t/a.jsonl"_s);
        rig.queue.advance(10.0);
        QCOMPARE(readFile(rig.store.offsetsPath()), QByteArray("{}"));
        rig.store.flush();
        QCOMPARE(readFile(rig.store.offsetsPath()), QByteArray("{}"));
        QVERIFY(StoreInspector::indexDirty(rig.store));

        // Once the index can be written again, the next save writes both, the index first.
        QVERIFY(QDir(rig.store.indexPath()).removeRecursively());
        rig.store.setOffset(30, u"/t/a.jsonl"_s);
        rig.queue.advance(5.0);
        QCOMPARE(rig.indexItems(), 1);
        QCOMPARE(readFile(rig.store.offsetsPath()), QByteArray("{\"/t/a.jsonl\":30}"));
    }

    void flushWritesBothFilesEvenUnchanged_data() { savingWays(); }
    void flushWritesBothFilesEvenUnchanged()
    {
        QFETCH(bool, withWriter);
        Rig rig(withWriter);
        rig.store.flush();
        QCOMPARE(rig.indexWrittenAt(), std::optional(1000.0));
        QCOMPARE(readFile(rig.store.offsetsPath()), QByteArray("{}"));
        QFile::remove(rig.store.offsetsPath());
        rig.queue.advance(7.5);
        rig.store.flush();
        QCOMPARE(rig.indexWrittenAt(), std::optional(1007.5));
        QCOMPARE(readFile(rig.store.offsetsPath()), QByteArray("{}"));

        // A save still pending after a flush finds nothing dirty and writes nothing.
        rig.store.upsert(makeItem(u"a"_s, Date(1)));
        rig.store.setOffset(3, u"/x"_s);
        rig.store.flush();
        QFile::remove(rig.store.indexPath());
        QFile::remove(rig.store.offsetsPath());
        rig.queue.advance(10.0);
        QVERIFY(!exists(rig.store.indexPath()));
        QVERIFY(!exists(rig.store.offsetsPath()));
    }

    // Long work holds the queue, and with it the timers of the saves: it asks for what is due by the clock.
    void longWorkSavesWhatIsDue_data() { savingWays(); }
    void longWorkSavesWhatIsDue()
    {
        QFETCH(bool, withWriter);
        Rig rig(withWriter);
        rig.store.upsert(makeItem(u"a"_s, Date(1)));
        rig.store.setOffset(7, u"/t/a.jsonl"_s);
        rig.ahead = 1.9;
        rig.store.saveIfDue();
        QVERIFY(!rig.indexWrittenAt());
        rig.ahead = 2.0;
        rig.store.saveIfDue();
        QCOMPARE(rig.indexWrittenAt(), std::optional(1002.0));
        QCOMPARE(rig.indexItems(), 1);
        QVERIFY(!exists(rig.store.offsetsPath()));  // due only at 5 s
        rig.store.upsert(makeItem(u"b"_s, Date(2)));
        rig.ahead = 5.0;
        rig.store.saveIfDue();
        // The offsets' save writes the index that changed since first.
        QCOMPARE(rig.indexWrittenAt(), std::optional(1005.0));
        QCOMPARE(rig.indexItems(), 2);
        QCOMPARE(readFile(rig.store.offsetsPath()), QByteArray("{\"/t/a.jsonl\":7}"));
        // The saves that ran so are not run again by their timers.
        rig.ahead = 0;
        rig.queue.advance(10.0);
        QCOMPARE(rig.indexWrittenAt(), std::optional(1005.0));
        QCOMPARE(rig.queue.pendingTimers(), std::size_t(0));
    }

    // A writer held up, as by a slow disk, holds up neither the queue nor the changes made meanwhile.
    void aSlowWriterHoldsNothingUp()
    {
        QTemporaryDir dir;
        ThreadQueue autosave("test-autosave", false);
        ThreadQueue writer("test-writer", false);
        std::promise<void> opened;
        std::shared_future<void> gate = opened.get_future().share();
        writer.post([gate] { gate.wait(); });
        bool open = false;
        const auto release = [&] {
            if (!open) opened.set_value();
            open = true;
        };
        std::unique_ptr<Store> store;
        // However the test ends, the writer is let go and the store goes on its own queue.
        const std::unique_ptr<void, std::function<void(void*)>> cleanup(&open, [&](void*) {
            release();
            autosave.sync([&] { store.reset(); });
        });
        autosave.sync([&] {
            store = std::make_unique<Store>(dir.path(), &Date::now, &autosave, 0.01, 0.01, &writer);
            store->upsert(withCopy(*store, makeItem(u"a"_s, Date(1), u"/a.png"_s), u"a"_s));
            store->setOffset(5, u"/t/a.jsonl"_s);
        });
        const auto indexDirty = [&] {
            bool dirty = true;
            autosave.sync([&] { dirty = StoreInspector::indexDirty(*store); });
            return dirty;
        };
        // The index's save fell due and went to the writer (the offsets' waits behind it); the queue goes
        // on meanwhile and takes more.
        QTRY_VERIFY_WITH_TIMEOUT(!indexDirty(), 30000);
        QVERIFY(autosave.sync(
            [&] { store->upsert(withCopy(*store, makeItem(u"b"_s, Date(2), u"/b.png"_s), u"b"_s)); }));
        QVERIFY(!exists(dir.path() + u"/index.json"_s));
        QVERIFY(!exists(dir.path() + u"/offsets.json"_s));
        release();
        // The save taken while the first one waited follows it.
        const auto itemsOnDisk = [&] {
            return QJsonDocument::fromJson(readFile(dir.path() + u"/index.json"_s))
                .object()
                .value("items"_L1)
                .toArray()
                .size();
        };
        QTRY_COMPARE_WITH_TIMEOUT(itemsOnDisk(), 2, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(readFile(dir.path() + u"/offsets.json"_s), QByteArray("{\"/t/a.jsonl\":5}"),
                                  30000);
        const auto settled = [&] {
            bool all = false;
            autosave.sync([&] {
                all = StoreInspector::unsyncedCopies(*store).isEmpty() &&
                      !StoreInspector::indexDirty(*store) && !StoreInspector::offsetsDirty(*store);
            });
            return all;
        };
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 30000);
        autosave.sync([&] { store.reset(); });
        const Store loaded(dir.path());
        QCOMPARE(loaded.items().size(), 2);
        for (const ShelfItem& item : loaded.items())
            QCOMPARE(readFile(item.fileURL->toLocalFile()), item.id.toUtf8());
    }

    void withoutAnAutosaveQueueOnlyFlushWrites()
    {
        QTemporaryDir dir;
        ManualClock clock;
        Store store(dir.path(), clock.clock());
        store.upsert(makeItem(u"a"_s, Date(1)));
        store.setOffset(5, u"/t.jsonl"_s);
        store.setTitleChecked(u"s1"_s, Date(3));
        QVERIFY(!exists(store.indexPath()));
        QVERIFY(!exists(store.offsetsPath()));
        store.flush();
        QVERIFY(exists(store.indexPath()));
        QCOMPARE(readFile(store.offsetsPath()), QByteArray("{\"/t.jsonl\":5}"));
    }

    void aTitleCheckSavesWithoutANewRevision()
    {
        Rig rig;
        rig.store.setTitleChecked(u"s1"_s, Date(5));
        QCOMPARE(rig.store.revision(), 0);
        rig.queue.advance(2.0);
        QCOMPARE(rig.indexWrittenAt(), std::optional(1002.0));
        QFile::remove(rig.store.indexPath());
        rig.store.setTitleChecked(u"s1"_s, Date(5));  // the same date: nothing
        QVERIFY(!StoreInspector::indexDirty(rig.store));
        rig.queue.advance(5.0);
        QVERIFY(!rig.indexWrittenAt());
    }

    void aStoreGoneBeforeItsSaveWritesNothing()
    {
        QTemporaryDir dir;
        VirtualQueue queue;
        {
            Store store(dir.path(), &Date::now, &queue);
            store.upsert(makeItem(u"a"_s, Date(1)));
            store.setOffset(1, u"/x"_s);
        }
        queue.advance(10.0);
        QVERIFY(!exists(dir.path() + u"/index.json"_s));
        QVERIFY(!exists(dir.path() + u"/offsets.json"_s));
    }

    void aFailedSaveIsLogged()
    {
        struct Line {
            Log::Category category;
            Log::Level level;
            QString text;
        };
        QList<Line> lines;
        Log::setSink([&](Log::Category c, Log::Level l, const QString& text) { lines.append({c, l, text}); });
        QTemporaryDir dir;
        ManualClock clock;
        Store store(dir.path(), clock.clock());
        // Directories in the files' places make the final rename fail.
        writeFile(store.indexPath() + u"/blocker"_s, "x");
        writeFile(store.offsetsPath() + u"/blocker"_s, "x");
        store.flush();
        QCOMPARE(lines.size(), 1);  // offsets wait for their index
        QCOMPARE(lines[0].category, Log::Category::store);
        QCOMPARE(lines[0].level, Log::Level::error);
        QCOMPARE(lines[0].text, u"index not saved: POSIX %1"_s.arg(EISDIR));
        QVERIFY(StoreInspector::indexDirty(store));  // tried again by the next save
        QVERIFY(QDir(store.indexPath()).removeRecursively());
        store.flush();
        Log::setSink({});
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[1].text, u"offsets not saved: POSIX %1"_s.arg(EISDIR));
        QVERIFY(!StoreInspector::indexDirty(store));
        // No temporary is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);  // the index
    }

    void aRecordThatCannotBeWrittenIsLogged()
    {
        QStringList lines;
        Log::setSink([&](Log::Category, Log::Level, const QString& text) { lines.append(text); });
        QTemporaryDir dir;
        ManualClock clock;
        Store store(dir.path(), clock.clock());
        store.flush();
        const QByteArray before = readFile(store.indexPath());
        store.upsert(makeItem(u"a"_s, Date(std::nan(""))));
        store.flush();
        Log::setSink({});
        QCOMPARE(lines, QStringList{u"index not saved: EncodingError 0"_s});
        QCOMPARE(readFile(store.indexPath()), before);  // the last good index stays
        QVERIFY(!StoreInspector::indexDirty(store));    // it would only fail again
    }
};

VIREKO_TEST(StoreSaveTest)
#include "StoreSaveTest.moc"
