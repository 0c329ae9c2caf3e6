// Stored thumbnails made after the first snapshot: the shelf gets its items first and each again once its
// thumbnail is written; helpers that crash or hang lose a thumbnail, never an item.
#include "core/engine/Engine.h"
#include "core/engine/ThumbnailWorkers.h"
#include "tests/core/capture/EngineHarness.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <mutex>

using namespace vireko;
using namespace vireko::test;
using namespace Qt::StringLiterals;

namespace {

const QString realHelper = QStringLiteral(VIREKO_THUMBNAIL_HELPER);
// Programs that stand in for a helper gone wrong: one ends at once without an answer, one reads its input
// until it ends and never answers.
const QString crashingHelper = u"/bin/false"_s;
const QString hangingHelper = u"/usr/bin/sort"_s;

// For each snapshot: how many items it holds and how many of them have their thumbnail on disk then.
struct Seen {
    qsizetype items;
    qsizetype thumbnails;
};

class Recorder {
public:
    void record(const Engine& engine, const Snapshot& snapshot)
    {
        qsizetype thumbs = 0;
        for (const ShelfItem& item : snapshot.items)
            thumbs += QFile::exists(engine.thumbURL(item.id).toLocalFile()) ? 1 : 0;
        std::lock_guard lock(mutex_);
        seen_.push_back({snapshot.items.size(), thumbs});
    }
    std::vector<Seen> seen()
    {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    std::mutex mutex_;
    std::vector<Seen> seen_;
};

// Three scratchpad images, written a while ago so that none waits to settle.
void writeImages(const AgentHome& home)
{
    const QString pad = home.scratchpad(u"-w-app"_s, u"s1"_s);
    for (int i = 0; i < 3; ++i) {
        const QString path = pad + u"/shot-%1.png"_s.arg(i);
        writeFile(path, makePng(64 + i, 64, unsigned(50 + i)));
        setModified(path, Date::now() - 30 + i);
    }
}

}  // namespace

class EngineThumbnailTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstSnapshotComesBeforeThumbnails_data()
    {
        QTest::addColumn<QString>("helper");
        QTest::newRow("helper processes") << realHelper;
        QTest::newRow("on the engine's queue") << QString();
    }
    void firstSnapshotComesBeforeThumbnails()
    {
        QFETCH(QString, helper);
        AgentHome home;
        writeImages(home);
        Deliveries out;
        Recorder recorder;
        auto engine = makeEngine(home.config(), std::make_shared<ThreadQueue>(), out);
        engine->thumbnailHelper = helper;
        engine->setOnSnapshot([&](const Snapshot& snapshot) {
            recorder.record(*engine, snapshot);
            out.snapshot(snapshot);
        });
        engine->start(false);
        engine->waitForThumbnails();
        QVERIFY(out.waitFor([&](const Snapshot& s) {
            return s.items.size() == 3 && recorder.seen().back().thumbnails == 3;
        }));
        const std::vector<Seen> seen = recorder.seen();
        // The first snapshot holds every item and none of their thumbnails yet.
        QCOMPARE(seen.front().items, 3);
        QCOMPARE(seen.front().thumbnails, 0);
        QVERIFY(seen.size() >= 2);
        engine->stop();
    }

    // The item of a thumbnail that could not be made stays on the shelf without one; the next start, with a
    // working helper, makes it.
    void brokenHelperLosesThumbnailsNotItems_data()
    {
        QTest::addColumn<QString>("helper");
        QTest::newRow("crashes") << crashingHelper;
        QTest::newRow("hangs") << hangingHelper;
    }
    void brokenHelperLosesThumbnailsNotItems()
    {
        QFETCH(QString, helper);
        AgentHome home;
        writeImages(home);
        QStringList ids;
        {
            Deliveries out;
            auto engine = makeEngine(home.config(), std::make_shared<ThreadQueue>(), out);
            engine->thumbnailHelper = helper;
            engine->thumbnailTimeout = 0.2;
            engine->start(false);
            engine->waitForThumbnails();
            engine->queue().sync([] {});
            QVERIFY(out.waitFor([](const Snapshot& s) { return s.items.size() == 3; }));
            const Snapshot first = *out.latest();
            for (const ShelfItem& item : first.items) {
                ids.append(item.id);
                QVERIFY(!QFile::exists(engine->thumbURL(item.id).toLocalFile()));
            }
            engine->stop();
        }
        Deliveries again;
        auto restarted = makeEngine(home.config(), std::make_shared<ThreadQueue>(), again);
        restarted->thumbnailHelper = realHelper;
        restarted->start(false);
        QVERIFY(again.waitFor([](const Snapshot&) { return true; }));
        QStringList after;
        const Snapshot restored = *again.latest();
        for (const ShelfItem& item : restored.items)
            after.append(item.id);
        QCOMPARE(after, ids);
        // The thumbnails missing from the last run are made at this start.
        restarted->waitForThumbnails();
        for (const QString& id : ids)
            QVERIFY(QFile::exists(restarted->thumbURL(id).toLocalFile()));
        restarted->stop();
    }

    // A helper that dies or overruns is replaced for the next job; a good one serves every job, and a
    // damaged image gives no thumbnail without costing the helper.
    void workersReplaceBrokenHelpers_data()
    {
        QTest::addColumn<QString>("helper");
        QTest::addColumn<bool>("broken");
        // Only the hanging helper must overrun; the others get time to spare on a busy machine.
        QTest::addColumn<double>("timeout");
        QTest::newRow("crashing") << crashingHelper << true << 60.0;
        QTest::newRow("hanging") << hangingHelper << true << 0.2;
        QTest::newRow("working") << realHelper << false << 60.0;
    }
    void workersReplaceBrokenHelpers()
    {
        QFETCH(QString, helper);
        QFETCH(bool, broken);
        QFETCH(double, timeout);
        QTemporaryDir dir;
        const QString good = dir.filePath(u"good.png"_s);
        const QString damaged = dir.filePath(u"damaged.png"_s);
        writeFile(good, makePng(80, 60, 3));
        QByteArray cut = makePng(80, 60, 4);
        cut.truncate(cut.size() / 2);
        writeFile(damaged, cut);

        std::mutex mutex;
        QHash<QString, bool> made;
        {
            ThumbnailWorkers workers(
                helper, 1,
                [&](const ThumbnailWorkers::Job& job, bool ok) {
                    std::lock_guard lock(mutex);
                    made.insert(job.id, ok);
                },
                timeout);
            std::vector<ThumbnailWorkers::Job> jobs;
            for (const auto& [id, source, at] :
                 {std::tuple{"a", good, 10}, {"b", damaged, 20}, {"c", good, 30}})
                jobs.push_back({QString::fromLatin1(id), source,
                                dir.filePath(QString::fromLatin1(id) + u".jpg"_s), Date(at), 360});
            workers.add(std::move(jobs));
            workers.waitIdle();
            QCOMPARE(made.size(), 3);
            QCOMPARE(workers.started(), broken ? 3 : 1);
            QCOMPARE(workers.lost(), broken ? 3 : 0);
        }
        QCOMPARE(made.value(u"a"_s), !broken);
        QCOMPARE(made.value(u"b"_s), false);
        QCOMPARE(made.value(u"c"_s), !broken);
        QCOMPARE(QFile::exists(dir.filePath(u"a.jpg"_s)), !broken);
        QVERIFY(!QFile::exists(dir.filePath(u"b.jpg"_s)));
    }

    // Newest first among the jobs waiting, whatever order they were queued in.
    void newestItemFirst()
    {
        QTemporaryDir dir;
        const QString good = dir.filePath(u"good.png"_s);
        writeFile(good, makePng(40, 40, 5));
        std::mutex mutex;
        QStringList order;
        {
            ThumbnailWorkers workers(realHelper, 1, [&](const ThumbnailWorkers::Job& job, bool) {
                std::lock_guard lock(mutex);
                order.append(job.id);
            });
            std::vector<ThumbnailWorkers::Job> jobs;
            for (int i : {3, 1, 4, 0, 2})
                jobs.push_back({QString::number(i), good, dir.filePath(u"%1.jpg"_s.arg(i)), Date(i), 360});
            workers.add(std::move(jobs));
            workers.waitIdle();
        }
        // All five were queued at once, so even the first taken is the newest.
        QCOMPARE(order, (QStringList{u"4"_s, u"3"_s, u"2"_s, u"1"_s, u"0"_s}));
    }
};

VIREKO_TEST(EngineThumbnailTest)
#include "EngineThumbnailTest.moc"
