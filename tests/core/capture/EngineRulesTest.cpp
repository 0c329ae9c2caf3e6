// Rules of the engine that leave no trace in a single snapshot: which files it skips and why, what it
// reads once, when it publishes, and what it does after stop().
#include "core/engine/Engine.h"
#include "core/model/Log.h"
#include "tests/core/capture/EngineHarness.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QtTest>
#include <cmath>
#include <mutex>

using namespace vireko;
using namespace vireko::test;
using namespace Qt::StringLiterals;

namespace {

// New bytes of the same length under the old modification time: only the content changed.
void rewriteKeepingStamp(const QString& path, const QByteArray& bytes)
{
    // A failed check here leaves this helper, not the test that called it; the test goes on but is
    // marked as failed.
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The size is part of what the engine compares, so bytes of another length would count as a
    // change and defeat the purpose.
    QCOMPARE(qint64(bytes.size()), qint64(st.st_size));
    writeFile(path, bytes);
    // Both times are put back from the stat taken before the write, to the nanosecond; setting
    // them through a rounded value could itself look like a new date.
    const timespec times[2] = {st.st_atim, st.st_mtim};
    QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Two PNGs of one size with different pixels.
QByteArray image(unsigned seed)
{
    return makePng(64, 64, seed);
}

// An engine on a virtual queue with its own home, stopped at the end of the test. The home is
// declared first because the constructor takes the default configuration from it, and the engine
// last so that it is destroyed before the things it uses.
struct Rig {
    AgentHome home;
    Deliveries out;
    std::shared_ptr<VirtualQueue> queue = std::make_shared<VirtualQueue>();
    std::unique_ptr<Engine> engine;

    explicit Rig(bool watch = false, std::optional<EngineConfig> config = std::nullopt)
    {
        engine = makeEngine(config.value_or(home.config()), queue, out);
        engine->start(watch);
        queue->runUntilIdle();
    }
    // A test may have reset the engine itself, as commandsAfterStopChangeNothing does, hence the
    // null check.
    ~Rig()
    {
        if (engine) engine->stop();
    }
    // Handles what was just delivered, then moves virtual time one second on, enough for a settle
    // check at 0.3 s and for the delayed publish after it.
    void settle()
    {
        queue->runUntilIdle();
        queue->advance(1.0);
    }
    // Counts as 0 before the first snapshot, so a test that expects no items passes in either
    // case.
    qsizetype items() { return out.latest() ? out.latest()->items.size() : 0; }
};

}  // namespace

// Most tests here call deliverEvents by hand on a virtual queue, so nothing depends on kernel
// events or real waiting. Files get a date some seconds back, which lets the engine take them at
// once instead of watching whether they still change. What a snapshot cannot show is read from the
// log, the read counters, the pending timers or an item's id.
class EngineRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Puts a dot file in the scratchpad, the screenshots folder and the watched folder, and
    // reports each under its own root, so the three ways in are tried separately.
    void hiddenFilesAreNeverTaken()
    {
        Rig rig;
        // The dot has to be the one reason for skipping: the images are valid and their dates are
        // old enough. The screenshots folder is closed to others as well, since an open one would
        // not be read at all.
        const QString pad = rig.home.scratchpad(u"-w-h"_s, u"hs"_s);
        const QString shots = rig.home.chrome + u"/claude-chrome-screenshots-h"_s;
        QDir().mkpath(shots);
        ::chmod(QFile::encodeName(shots).constData(), 0700);
        const QStringList hidden{pad + u"/.draft.png"_s, shots + u"/.screenshot-1.jpg"_s,
                                 rig.home.watched + u"/.photo.png"_s};
        for (const QString& path : hidden) {
            writeFile(path, image(1));
            setModified(path, Date::now() - 5);
        }
        rig.engine->deliverEvents(rig.home.scratch, {hidden[0]}, {0x100});
        rig.engine->deliverEvents(rig.home.chrome, {hidden[1]}, {0x100});
        rig.engine->deliverEvents(rig.home.watched, {hidden[2]}, {0x100});
        rig.settle();
        // Ten more seconds give a postponed second look the time to show itself.
        rig.queue->advance(10.0);
        QCOMPARE(rig.items(), 0);
        // The same files seen by the start-up scans are skipped too.
        Rig again;
        QCOMPARE(again.items(), 0);
    }

    // The item's id serves as the probe: it stays while the engine goes by size and date, and
    // becomes another one when the new bytes are read.
    void anUnchangedStampIsNotReadAgain()
    {
        Rig rig;
        const QString path = rig.home.scratchpad(u"-w-s"_s, u"ss"_s) + u"/chart.png"_s;
        writeFile(path, image(2));
        setModified(path, Date::now() - 5);
        rig.engine->deliverEvents(rig.home.scratch, {path}, {0x100});
        rig.settle();
        QCOMPARE(rig.items(), 1);
        const QString first = rig.out.latest()->items.first().id;
        // Same size and date: the engine does not look inside again.
        rewriteKeepingStamp(path, image(3));
        // The event is delivered again although the stamp is the same, so it is the comparison of
        // stamps that stops the read, not a lack of news.
        rig.engine->deliverEvents(rig.home.scratch, {path}, {0x100});
        rig.settle();
        QCOMPARE(rig.out.latest()->items.first().id, first);
        // A changed date is a change.
        setModified(path, Date::now() - 4);
        // One second of difference in the date, from 5 s ago to 4 s ago, is enough with the size
        // unchanged.
        rig.engine->deliverEvents(rig.home.scratch, {path}, {0x100});
        rig.settle();
        QVERIFY(rig.out.latest()->items.first().id != first);
    }

    // Two engines run one after the other on the same home. The first saves its store in stop(),
    // and the second must find the item there without opening the file.
    void startSkipsWhatWasIngestedAlready()
    {
        AgentHome home;
        const QString path = home.scratchpad(u"-w-k"_s, u"ks"_s) + u"/chart.png"_s;
        writeFile(path, image(4));
        setModified(path, Date::now() - 5);
        QString first;
        {
            // The block ends the first engine completely before the second one opens the same
            // store.
            StartedEngine started(home.config());
            auto& [out, queue, engine] = started;
            QCOMPARE(out.latest()->items.size(), 1);
            first = out.latest()->items.first().id;
            engine->stop();
        }
        // Its item is as new as the file, so a restart does not read it, whatever its bytes are now.
        rewriteKeepingStamp(path, image(5));
        StartedEngine started(home.config());
        auto& [out, queue, engine] = started;
        QCOMPARE(out.latest()->items.size(), 1);
        // Reading the file again would have given another id, because the bytes under the old date
        // are now those of seed 5.
        QCOMPARE(out.latest()->items.first().id, first);
        engine->stop();
    }

    // The file is reported three times with the same size and date. The first look logs one
    // skipped line, and the later two must end at the remembered stamp without adding another.
    void aRejectedWatchedFileIsNotRetriedUnchanged()
    {
        IngestLog log;
        Rig rig;
        const QString path = rig.home.watched + u"/tiny.png"_s;
        writeFile(path, QByteArray(100, 'x'));  // under the minimum size
        setModified(path, Date::now() - 5);
        for (int i = 0; i < 3; ++i) {
            rig.engine->deliverEvents(rig.home.watched, {path}, {0x100});
            rig.settle();
        }
        QCOMPARE(log.count(u"skipped "_s), 1);
        // Grown into a real image, it is a new file.
        writeFile(path, image(6));
        // The date moves on too, so size and date both differ from the rejected stamp and the file
        // gets a fresh look.
        setModified(path, Date::now() - 4);
        rig.engine->deliverEvents(rig.home.watched, {path}, {0x100});
        rig.settle();
        QCOMPARE(rig.items(), 1);
    }

    // Counts how often the end of a transcript is read for a title. The first engine meets the
    // transcript while it has no title; then one is appended, and the next run must read once and
    // the run after that not at all.
    void titlesAreReadOncePerTranscriptDate()
    {
        AgentHome home;
        const Date now = Date::now();
        const QString transcript = home.transcript(u"-w-t"_s, u"ts"_s);
        writeFile(transcript, promptLine(u"ts"_s, u"p1"_s, u"hello"_s, now - 3000, u"/w/t"_s));
        setModified(transcript, now - 3000);  // outside the recent window: only the title pass reads it
        {
            StartedEngine started(home.config());
            auto& [out, queue, engine] = started;
            engine->stop();
        }
        // A session the store knows, without a title, whose transcript gained one.
        {
            Store store(home.support);
            // Written through a Store of its own between two engines. The flush puts it on disk
            // before the next engine loads the same folder.
            store.upsert(Session(u"ts"_s, u"-w-t"_s, u"/w/t"_s, std::nullopt, now - 3000, now - 3000));
            store.flush();
        }
        QFile file(transcript);
        QVERIFY(file.open(QIODevice::Append));
        file.write(R"({"type":"custom-title","customTitle":"Fix login","sessionId":"ts"})"
                   "\n");
        file.close();
        // Appending moved the date to the present; it is set back so that the transcript stays
        // outside the recent window and only the title pass can find the new line.
        setModified(transcript, now - 3000);
        // Starts a fresh engine on the same home and returns the session as its store holds it. A
        // wrong number of reads gives nullopt, so QVERIFY on the result checks the count as well.
        const auto run = [&](qint64 expectedReads) -> std::optional<Session> {
            StartedEngine started(home.config());
            auto& [out, queue, engine] = started;
            qint64 reads = -1;
            // The counter is read on the queue, after the work queued before it.
            queue->sync([&] { reads = engine->titleTailReads(); });
            std::optional<Session> session;
            engine->inspect(
                [&](const Store& store, const Ingest&) { session = store.sessions().value(u"ts"_s); });
            engine->stop();
            if (reads != expectedReads) return std::nullopt;
            return session;
        };
        const auto titled = run(1);
        QVERIFY(titled);
        QCOMPARE(titled->customTitle, std::optional<QString>(u"Fix login"_s));
        // Titled now, and the transcript is older than this run: nothing more to read.
        QVERIFY(run(0));
    }

    // Here the transcript never gets a title. The first run reads its end and finds none; the
    // second sees the same date and must not look again, which gives the counts 1 and 0.
    void anUntitledSessionIsCheckedOncePerDate()
    {
        AgentHome home;
        const Date now = Date::now();
        const QString transcript = home.transcript(u"-w-u"_s, u"us"_s);
        writeFile(transcript, promptLine(u"us"_s, u"p1"_s, u"hello"_s, now - 3000, u"/w/u"_s));
        setModified(transcript, now - 3000);
        {
            // The session has to be in the store before the first engine starts, as the title pass
            // goes by the sessions it knows.
            Store store(home.support);
            store.upsert(Session(u"us"_s, u"-w-u"_s, u"/w/u"_s, std::nullopt, now - 3000, now - 3000));
            store.flush();
        }
        QList<qint64> reads;
        for (int run = 0; run < 2; ++run) {
            StartedEngine started(home.config());
            auto& [out, queue, engine] = started;
            reads.append(engine->titleTailReads());
            engine->stop();
        }
        QCOMPARE(reads, (QList<qint64>{1, 0}));
    }

    // The reported file is really gone, just as after a deletion. What keeps the item is that its
    // watched folder is missing too.
    void aMissingWatchedFolderRemovesNothing()
    {
        Rig rig;
        const QString path = rig.home.watched + u"/photo.png"_s;
        writeFile(path, image(7));
        setModified(path, Date::now() - 5);
        rig.engine->deliverEvents(rig.home.watched, {path}, {0x100});
        rig.settle();
        QCOMPARE(rig.items(), 1);
        // The whole folder went (an unplugged disk): its items stay.
        QVERIFY(QDir(rig.home.watched).removeRecursively());
        rig.engine->deliverEvents(rig.home.watched, {path}, {0x200});
        rig.settle();
        QCOMPARE(rig.items(), 1);
    }

    // Adds a watched folder to a running engine. The file that is there already must come from a
    // scan, and the one written afterwards from a watcher, so each half of update() is checked by
    // its own image.
    void updateWatchesAndScansNewFolders()
    {
        AgentHome home;
        StartedEngine started(home.config(), true);
        auto& [out, queue, engine] = started;
        const QString added = home.root + u"/more"_s;
        writeFile(added + u"/before.png"_s, image(8));
        setModified(added + u"/before.png"_s, Date::now() - 5);
        // This is a copy; the engine keeps its old folders until update() is called.
        auto config = engine->config();
        config.watchedFolders.append(added);
        engine->update(config);
        queue->runUntilIdle();
        QCOMPARE(out.latest()->items.size(), 1);  // found by the scan
        writeFile(added + u"/after.png"_s, image(9));
        setModified(added + u"/after.png"_s, Date::now() - 5);
        // Kernel events arrive in real time while the queue's clock is virtual, so each round
        // moves both on. Fifty rounds allow at least one real second and 25 virtual ones before
        // the test gives up.
        for (int i = 0; i < 50 && out.latest()->items.size() < 2; ++i) {
            QThread::msleep(20);  // the kernel's events reach the queue's poll
            queue->runUntilIdle();
            queue->advance(0.5);
        }
        QCOMPARE(out.latest()->items.size(), 2);  // reported by the new watcher
        engine->stop();
    }

    // Shows two degrees of nothing: an event outside the known places schedules no timer at all,
    // and one inside a watched folder schedules a publish that then delivers no snapshot.
    void nothingNewPublishesNothing()
    {
        Rig rig;
        const QString path = rig.home.watched + u"/photo.png"_s;
        writeFile(path, image(13));
        setModified(path, Date::now() - 5);
        rig.engine->deliverEvents(rig.home.watched, {path}, {0x100});
        rig.settle();
        // The save timers have to be gone first, or the count of zero pending timers below would
        // fail on them.
        rig.queue->advance(10.0);  // the store's saves
        const int before = rig.out.snapshotCount();
        // Outside every known place: not even a publish is scheduled.
        rig.engine->deliverEvents(rig.home.chrome, {rig.home.root + u"/elsewhere/x.png"_s}, {0x100});
        rig.queue->runUntilIdle();
        QCOMPARE(rig.queue->pendingTimers(), std::size_t(0));
        // Inside a watched folder but changing nothing: the publish finds the same revision and limit.
        rig.engine->deliverEvents(rig.home.watched, {path}, {0x100});
        rig.settle();
        QCOMPARE(rig.out.snapshotCount(), before);
    }

    // Without watching, a new file must go unnoticed until somebody reports it, and no timer may
    // remain once the first save is done.
    void startWithoutWatchingMakesNoWatchersOrTimer()
    {
        Rig rig(false);
        rig.queue->advance(10.0);                              // the store's first save
        QCOMPARE(rig.queue->pendingTimers(), std::size_t(0));  // no hourly sweep
        const QString path = rig.home.watched + u"/photo.png"_s;
        writeFile(path, image(10));
        setModified(path, Date::now() - 5);
        QThread::msleep(100);  // time for a watcher's event, were there one
        rig.settle();
        QCOMPARE(rig.items(), 0);
    }

    // A date an hour ahead would never look old enough if age alone decided. The file is postponed
    // once by 0.3 s and then taken, because it did not change in between.
    void aFutureDateWaitsOneSettleCheck()
    {
        Rig rig;
        std::vector<double> delays;
        std::function<void()> pending;
        // Replaces the timer for settle checks: the delay is noted and the work kept, so the check
        // runs exactly when the test calls it.
        rig.engine->scheduleSettle = [&](double delay, std::function<void()> work) {
            delays.push_back(delay);
            pending = std::move(work);
        };
        const QString path = rig.home.watched + u"/ahead.png"_s;
        writeFile(path, image(11));
        setModified(path, Date::now() + 3600);
        rig.engine->deliverEvents(rig.home.watched, {path}, {0x100});
        rig.settle();
        QCOMPARE(rig.items(), 0);
        QCOMPARE(delays, std::vector<double>{0.3});
        // Moved out before it runs, because the check may schedule another one and so assign to
        // `pending` while the old function is still running.
        auto run = std::move(pending);
        run();
        rig.settle();
        QCOMPARE(rig.items(), 1);
    }

    // Takes one item, stops the engine and then calls commands that would each change the store,
    // comparing its state before and after.
    void commandsAfterStopChangeNothing()
    {
        Rig rig;
        const QString path = rig.home.watched + u"/photo.png"_s;
        writeFile(path, image(12));
        setModified(path, Date::now() - 5);
        rig.engine->deliverEvents(rig.home.watched, {path}, {0x100});
        rig.settle();
        const QString id = rig.out.latest()->items.first().id;
        rig.engine->stop();
        // Collects the store's revision, whether the item exists, whether it was seen, and whether
        // nothing is hidden or deleted. The result stays empty when inspect() did not run its
        // function, which the QVERIFY below rules out.
        const auto look = [&] {
            std::optional<std::tuple<qint64, bool, bool, bool>> seen;
            // The queue is still running (a virtual one never stops): the store can be looked at.
            rig.engine->inspect([&](const Store& store, const Ingest&) {
                seen = std::tuple{store.revision(), store.items().contains(id),
                                  store.items().value(id).seenAt.has_value(),
                                  store.hiddenItems().isEmpty() && store.deleted().isEmpty()};
            });
            return seen;
        };
        const auto before = look();
        QVERIFY(before);
        rig.engine->hide({id});
        rig.engine->markSeen({id});
        rig.engine->deleteItems({id});
        rig.engine->deleteAll({});
        rig.settle();
        // The revision is part of the comparison, so a change that the three flags do not cover
        // would show too.
        QCOMPARE(look(), before);
        QCOMPARE(std::get<1>(*before), true);
        QCOMPARE(std::get<2>(*before), false);
        QCOMPARE(std::get<3>(*before), true);
        rig.engine.reset();
    }
};

VIREKO_TEST(EngineRulesTest)
#include "EngineRulesTest.moc"
