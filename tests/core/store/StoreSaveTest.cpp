// The debounced saves in virtual time, flush(), stores without an autosave queue and failed saves.
#include "core/model/Log.h"
#include "core/store/Store.h"
#include "tests/core/store/StoreTestSupport.h"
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

using namespace vireko;
using namespace vireko::test;
using namespace Qt::StringLiterals;

namespace {

// The store's clock follows the virtual queue, so "lastRunAt" tells when a save ran.
struct Rig {
    QTemporaryDir dir;
    VirtualQueue queue{1000.0};
    Store store{dir.path(), [this] { return Date(queue.now()); }, &queue};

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
private Q_SLOTS:
    void tenChangesGiveOneWriteAfterTheDelay()
    {
        Rig rig;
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

    void anOffsetsSaveAlsoWritesADirtyIndex()
    {
        Rig rig;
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

    void offsetsAreNeverWrittenAheadOfTheIndex()
    {
        Rig rig;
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

    void flushWritesBothFilesEvenUnchanged()
    {
        Rig rig;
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
