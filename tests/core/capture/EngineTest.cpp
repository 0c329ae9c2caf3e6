// The capture engine end to end on real folders laid out like the agent's: settling, transcripts, screenshot
// holds, watched folders, rescans, coalesced publishing, stopping and restarting.
#include "core/engine/Engine.h"
#include "core/engine/FileSystem.h"
#include "core/model/Log.h"
#include "tests/core/capture/EngineHarness.h"
#include "tests/core/engine/DeniedReads.h"
#include "tests/support/InlineQueue.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <thread>

using namespace vireko;
using namespace vireko::test;
using namespace Qt::StringLiterals;

namespace {

// A double holds present Unix times in steps of about a quarter of a microsecond, so the
// nanoseconds are rounded. Comparing with == works only against a date that went through the same
// rounding.
Date modifiedOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return Date::fromUnix(static_cast<double>(st.st_mtim.tv_sec) +
                          static_cast<double>(st.st_mtim.tv_nsec) / 1e9);
}

}  // namespace

// Tests with a ThreadQueue run in real time and wait for a snapshot with a time limit; tests with
// a VirtualQueue move the clock themselves and can check exact delays. start(true) adds watchers,
// while after start(false) the engine learns only what its first pass finds and what deliverEvents
// reports.
class EngineTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Writes an image in flushed steps under a running watcher. One item with the date of the last
    // write, and one added line, show that no half-written state was taken.
    void imageWrittenInStepsSettlesIntoOneItem()
    {
        AgentHome home;
        // Declared before the engine and so destroyed after it: the log sink points at this object
        // and is called from the engine's threads.
        IngestLog log;
        Deliveries out;
        auto engine = makeEngine(home.config(), std::make_shared<ThreadQueue>(), out);
        engine->start(true);
        engine->queue().sync([] {});  // the first passes and the watchers are in place

        const QString pad = home.scratchpad(u"-w-app"_s, u"s1"_s);
        QDir().mkpath(pad);
        const QByteArray png = makePng(64, 64, 7);
        const QString path = pad + u"/chart.png"_s;
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            for (int part = 0; part < 4; ++part) {
                file.write(png.mid(part * png.size() / 4, png.size() / 4 + 1));
                file.flush();
                QThread::msleep(60);
            }
            file.write(png.mid(4 * (png.size() / 4 + 1)));
        }
        // Read after the block has closed the file, so no later write can move the date that the
        // item is compared with.
        const Date last = modifiedOf(path);
        QVERIFY(out.waitFor([](const Snapshot& s) { return s.items.size() == 1; }));
        const auto snapshot = *out.latest();
        QCOMPARE(snapshot.items.first().createdAt, last);
        QCOMPARE(snapshot.items.first().sessionID, u"s1"_s);
        QCOMPARE(snapshot.items.first().width, qint64(64));
        QCOMPARE(log.count(u"added "_s), 1);
        engine->stop();
    }

    // The image exists only as base64 inside the transcript, so the watcher on the projects folder
    // has to lead the engine to it.
    void transcriptImageLandsInItsSessionAndPrompt()
    {
        AgentHome home;
        Deliveries out;
        auto engine = makeEngine(home.config(), std::make_shared<ThreadQueue>(), out);
        engine->start(true);
        engine->queue().sync([] {});  // the first passes and the watchers are in place
        const Date now = Date::now();
        const QString transcript = home.transcript(u"-work-app"_s, u"sess-a"_s);
        // Both lines arrive in one write, the prompt first. The image line carries no prompt id,
        // so the item can get p1 only from the order of the lines.
        writeFile(transcript,
                  promptLine(u"sess-a"_s, u"p1"_s, u"draw a chart"_s, now - 5, u"/work/app"_s) +
                      imageResultLine(u"sess-a"_s, u"t1"_s, makePng(48, 40, 3), now - 2, u"/work/app"_s));
        QVERIFY(out.waitFor([](const Snapshot& s) { return s.items.size() == 1; }));
        const auto snapshot = *out.latest();
        const ShelfItem& item = snapshot.items.first();
        QCOMPARE(item.sessionID, u"sess-a"_s);
        QCOMPARE(item.promptID, u"p1"_s);
        // The tool id t1 followed by #0 for the first image in that result.
        QCOMPARE(item.captureID, u"t1#0"_s);
        QCOMPARE(item.sourceKinds, SourceSet{Source::transcript});
        QCOMPARE(snapshot.prompts.size(), 1);
        QCOMPARE(snapshot.prompts.first().text, u"draw a chart"_s);
        engine->stop();
    }

    // A slash command is stored as tagged text and a queued prompt as an attachment, yet both must
    // count as prompts: the image after each one belongs to it.
    void commandsWithArgumentsAndQueuedPromptsAreTurns()
    {
        AgentHome home;
        Deliveries out;
        auto engine = makeEngine(home.config(), std::make_shared<ThreadQueue>(), out);
        engine->start(true);
        engine->queue().sync([] {});
        const Date now = Date::now();
        const QString cwd = u"/work/app"_s;
        // The doubled backslash leaves \n in the JSON, which the parser turns into a line break.
        // From the tags the engine has to form the text /goal simplify this repo, the name
        // followed by its arguments.
        writeFile(home.transcript(u"-work-app"_s, u"sq"_s),
                  promptLine(u"sq"_s, u"p1"_s,
                             u"<command-name>/goal</command-name>\\n<command-message>goal</command-message>"
                             u"\\n<command-args>simplify this repo</command-args>"_s,
                             now - 20, cwd) +
                      imageResultLine(u"sq"_s, u"t1"_s, makePng(48, 40, 5), now - 15, cwd) +
                      queuedPromptLine(u"sq"_s, u"q7"_s, u"also fix the docs"_s, now - 10, cwd) +
                      imageResultLine(u"sq"_s, u"t2"_s, makePng(40, 48, 6), now - 5, cwd));
        QVERIFY(out.waitFor([](const Snapshot& s) { return s.items.size() == 2; }, 60));
        const auto snapshot = *out.latest();
        // Looked up by capture id, so the test does not depend on the order of the items. Both
        // pointers point into the local snapshot copy, which has to stay alive as long as they are
        // used.
        const ShelfItem* first =
            findItem(snapshot, [](const ShelfItem& i) { return i.captureID == u"t1#0"_s; });
        const ShelfItem* second =
            findItem(snapshot, [](const ShelfItem& i) { return i.captureID == u"t2#0"_s; });
        QVERIFY(first && second);
        QCOMPARE(first->promptID, u"p1"_s);
        QCOMPARE(second->promptID, u"q7"_s);
        QStringList texts;
        for (const Prompt& prompt : snapshot.prompts)
            texts.append(prompt.id + u'=' + prompt.text);
        QCOMPARE(texts, (QStringList{u"p1=/goal simplify this repo"_s, u"q7=also fix the docs"_s}));
        QCOMPARE(snapshot.sessions.size(), 1);
        QCOMPARE(snapshot.sessions.first().firstPrompt, u"/goal simplify this repo"_s);
        engine->stop();
    }

    // A first pass over many new files holds the queue, and the store's timers with it, for as long as it
    // takes: what it took is saved as it goes, not only when it ends.
    void aLongFirstPassSavesAsItGoes()
    {
        // Three substitutes make this exact: a clock that moves on with each look, a virtual queue
        // whose timers cannot fire, and a writer that lets the test read the index after each
        // save. Any save seen before stop() must therefore come from the pass itself.
        AgentHome home;
        const int files = 120;
        const QString pad = home.scratchpad(u"-work-app"_s, u"lp"_s);
        const Date start = Date::now();
        for (int i = 0; i < files; ++i) {
            const QString path = pad + u"/plot-%1.png"_s.arg(i);
            writeFile(path, makePng(40, 40, 500 + unsigned(i)));
            setModified(path, start - 600);
        }
        // Each look at the clock takes a twentieth of a second: the pass lasts far longer than a save's
        // delay.
        int looks = 0;
        // The step is 0.05 s per look, so even a single look for each of the 120 files would add
        // up to 6 s.
        const auto clock = [&] { return start + 0.05 * ++looks; };
        auto writer = std::make_shared<InlineQueue>();
        const QString index = home.support + u"/index.json"_s;
        const auto itemsSaved = [&] {
            // An index that is missing or cannot be parsed counts as no items, which the check of
            // the first save would catch.
            const auto saved = Store::Index::fromJson(readFile(index));
            return saved ? saved->items : QList<ShelfItem>{};
        };
        QList<qsizetype> saved;  // items named by the index file after each save
        writer->afterEach = [&] { saved.append(itemsSaved().size()); };
        auto queue = std::make_shared<VirtualQueue>();
        Engine engine(home.config(), queue, {}, clock, writer);
        engine.start(false);
        queue->runUntilIdle();  // the pass runs at once, and virtual time never moves: no timer runs
        QVERIFY2(saved.size() >= 3, qPrintable(QString::number(saved.size())));
        // The first save must hold some of the files but not all 120: it happened in the middle of
        // the pass.
        QVERIFY(saved.first() > 0 && saved.first() < files);
        // In ascending order means that no later save names fewer items than an earlier one.
        QVERIFY(std::is_sorted(saved.begin(), saved.end()));
        // Every copy a saved index names is on disk.
        for (const ShelfItem& item : itemsSaved())
            QVERIFY(QFile::exists(item.fileURL->toLocalFile()));
        engine.stop();
        // The files taken after the last save during the pass must be written by stop().
        QCOMPARE(itemsSaved().size(), files);
    }

    // Stopping while the first pass is busy does not wait for it: the files it has not reached are
    // taken at the next start.
    void stopCutsALongPassShort()
    {
        // The stop has to land in the middle of the pass without relying on timing, so it is tied
        // to the engine's own calls to the clock.
        AgentHome home;
        const int files = 300;
        const QString pad = home.scratchpad(u"-work-app"_s, u"sp"_s);
        for (int i = 0; i < files; ++i) {
            const QString path = pad + u"/chart-%1.png"_s.arg(i);
            writeFile(path, makePng(40, 40, 900 + unsigned(i)));
            setModified(path, Date::now() - 600);
        }
        // Atomic, because the clock may be called from more than one thread.
        std::atomic<int> looks{0};
        std::thread stopper;
        std::promise<void> stopped;
        // Declared before the clock, whose function refers to it, and filled before start(), so
        // the pointer is set by the time the stopping thread uses it.
        std::unique_ptr<Engine> engine;
        // The pass's thirtieth look at the clock asks for the stop and goes on only once it was asked.
        const auto clock = [&] {
            // Equality rather than "at least" makes sure that just one call starts the stopping
            // thread.
            if (++looks == 30) {
                // stop() gets a thread of its own, so that this call to the clock can return and
                // let the pass come to its end.
                stopper = std::thread([&] {
                    engine->stop();
                    stopped.set_value();
                });
                // Without this wait the pass could run on, even to its end, before the other
                // thread had got as far as asking for the stop.
                while (!engine->stopping())
                    std::this_thread::yield();
            }
            return Date::now();
        };
        auto queue = std::make_shared<ThreadQueue>();
        engine = std::make_unique<Engine>(home.config(), queue, nullptr, clock);
        engine->start(false);
        // The promise gives the wait a limit of 120 s, which a plain join could not.
        QCOMPARE(stopped.get_future().wait_for(std::chrono::seconds(120)), std::future_status::ready);
        stopper.join();
        const auto saved = Store::Index::fromJson(readFile(home.support + u"/index.json"_s));
        QVERIFY(saved);
        const qsizetype taken = saved->items.size();
        // Fewer than 150 of the 300 files may be saved, which shows that the pass really was cut
        // short.
        QVERIFY2(taken < files / 2, qPrintable(QString::number(taken)));
        // The first engine is gone before another opens the same store.
        engine.reset();

        Deliveries out;
        auto again = makeEngine(home.config(), std::make_shared<ThreadQueue>(), out);
        again->start(false);
        QVERIFY(out.waitFor([&](const Snapshot& s) { return s.items.size() == files; }, 120));
        again->stop();
    }

    // Reports one screenshot three times within its hold. It must arrive once, not before the hold
    // is over, and nothing more may follow.
    void screenshotReportedThriceIsTakenOnceAfterTheHold()
    {
        AgentHome home;
        IngestLog log;
        Deliveries out;
        auto config = home.config();
        // Set to 0.4 s to match the checks below: the three reports start about 50 ms apart, so
        // they normally fall inside it, and the later waits of 600 and 700 ms are longer than it.
        config.chromeHold = 0.4;
        auto queue = std::make_shared<ThreadQueue>();
        auto engine = makeEngine(config, queue, out);
        engine->start(false);
        engine->queue().sync([] {});
        const QString folder = home.chrome + u"/claude-chrome-screenshots-9"_s;
        QDir().mkpath(folder);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        const QString shot = folder + u"/screenshot-1.jpg"_s;
        writeFile(shot, makePng(64, 64, 11));  // the bytes are a PNG; only the name says jpg
        // Taken before the first report, so the measured time cannot come out shorter than the
        // hold itself.
        const double start = monotonicSeconds();
        for (int i = 0; i < 3; ++i) {
            engine->deliverEvents(home.chrome, {shot}, {0x1000});
            QThread::msleep(50);
        }
        QVERIFY(out.waitFor([](const Snapshot& s) { return s.items.size() == 1; }));
        QVERIFY(monotonicSeconds() - start >= 0.4);
        // Longer than another full hold, so a second copy caused by the repeated reports would
        // have been logged by now.
        QThread::msleep(600);
        QCOMPARE(log.count(u"added "_s), 1);
        QCOMPARE(out.latest()->items.first().sourceKinds, SourceSet{Source::chrome});

        // A screenshot folder anybody may write to is not read.
        const QString planted = home.chrome + u"/claude-chrome-screenshots-x"_s;
        // The mode that mkpath gives is limited by the umask, so a separate chmod is needed to
        // make the folder truly writable by everybody.
        QDir().mkpath(planted);
        ::chmod(QFile::encodeName(planted).constData(), 0777);
        writeFile(planted + u"/screenshot-2.jpg"_s, makePng(64, 64, 12));
        engine->deliverEvents(home.chrome, {planted + u"/screenshot-2.jpg"_s}, {0x100});
        QThread::msleep(700);
        // Lets work already on the queue finish before the count is read.
        queue->sync([] {});
        QCOMPARE(out.latest()->items.size(), 1);
        engine->stop();
    }

    // An item from a watched folder lives as long as its file, unlike after the loss of the whole
    // folder, where it stays.
    void deletedWatchedFileDisappears()
    {
        AgentHome home;
        Deliveries out;
        auto engine = makeEngine(home.config(), std::make_shared<ThreadQueue>(), out);
        engine->start(true);
        engine->queue().sync([] {});  // the first passes and the watchers are in place
        const QString file = home.watched + u"/photo.png"_s;
        writeFile(file, makePng(80, 60, 5));
        QVERIFY(out.waitFor([](const Snapshot& s) { return s.items.size() == 1; }));
        const ShelfItem item = out.latest()->items.first();
        QCOMPARE(item.sessionID, Session::folderID(home.watched));
        QCOMPARE(item.title, u"photo.png"_s);
        // Taken before the file is removed, so the 0.3 s below is a lower limit for the whole way
        // from deletion to snapshot: the item does not vanish at the first event.
        const double removedAt = monotonicSeconds();
        QVERIFY(QFile::remove(file));
        QVERIFY(out.waitFor([](const Snapshot& s) { return s.items.isEmpty(); }));
        QVERIFY(monotonicSeconds() - removedAt >= 0.3);
        engine->stop();
    }

    // The configured path runs through a link to a folder that does not exist yet, so the watcher
    // has to notice it being made. Two paths are in play from then on: the configured one and the
    // real one below disk.
    void watchedFolderMadeLaterBehindALink()
    {
        AgentHome home;
        QVERIFY(QDir().mkpath(home.root + u"/disk"_s));
        QCOMPARE(::symlink(QFile::encodeName(home.root + u"/disk"_s).constData(),
                           QFile::encodeName(home.root + u"/link"_s).constData()),
                 0);
        const QString configured = home.root + u"/link/shots"_s;  // missing at start
        auto config = home.config();
        config.watchedFolders = {configured};
        Deliveries out;
        auto engine = makeEngine(config, std::make_shared<ThreadQueue>(), out);
        engine->start(true);
        engine->queue().sync([] {});  // the first passes and the watchers are in place
        // Writing the file makes its folder as well, so the folder and its first image appear
        // almost together.
        writeFile(home.root + u"/disk/shots/photo.png"_s, makePng(80, 60, 95));
        QVERIFY(out.waitFor([](const Snapshot& s) { return s.items.size() == 1; }));
        const ShelfItem item = out.latest()->items.first();
        // The session goes by the path as configured, the item's source by the resolved path.
        // Mixing them up would split the folder into two sessions or keep a deletion from finding
        // its item.
        QCOMPARE(item.sessionID, Session::folderID(configured));
        QCOMPARE(item.sourcePath, home.root + u"/disk/shots/photo.png"_s);
        // Deleting it still removes its item.
        QVERIFY(QFile::remove(home.root + u"/disk/shots/photo.png"_s));
        QVERIFY(out.waitFor([](const Snapshot& s) { return s.items.isEmpty(); }));
        engine->stop();
    }

    // An image in a scratchpad may be reported before its transcript. For a session it does not
    // know yet, the engine has to read the transcript first, or the image would be stored without
    // a prompt.
    void newSessionReadsItsTranscriptFirst()
    {
        AgentHome home;
        Deliveries out;
        auto queue = std::make_shared<ThreadQueue>();
        auto engine = makeEngine(home.config(), queue, out);
        // Not watching, so the single event delivered below is all the engine hears; the
        // transcript must be found through the session in the image's path.
        engine->start(false);
        engine->queue().sync([] {});
        const Date now = Date::now();
        // The transcript exists but no event told the engine about it.
        writeFile(home.transcript(u"-work-site"_s, u"s9"_s),
                  promptLine(u"s9"_s, u"p9"_s, u"make a logo"_s, now - 30, u"/work/site"_s));
        const QString pad = home.scratchpad(u"-work-site"_s, u"s9"_s);
        writeFile(pad + u"/logo.png"_s, makePng(64, 64, 21));
        // The image is dated after the prompt, 1 s ago against 30 s ago, so the prompt is the one
        // in force when it was made.
        setModified(pad + u"/logo.png"_s, now - 1);
        engine->deliverEvents(home.scratch, {pad + u"/logo.png"_s}, {0x100});
        QVERIFY(out.waitFor([](const Snapshot& s) { return s.items.size() == 1; }));
        const auto snapshot = *out.latest();
        QCOMPARE(snapshot.items.first().promptID, u"p9"_s);  // the prompt was known before the image
        const auto session = std::find_if(snapshot.sessions.begin(), snapshot.sessions.end(),
                                          [](const Session& s) { return s.id == u"s9"_s; });
        QVERIFY(session != snapshot.sessions.end());
        QCOMPARE(session->cwd, u"/work/site"_s);
        engine->stop();
    }

    // Reports that name no file tell the engine only that something under a root was missed.
    // Several of them close together must end in a single rescan of that root.
    void droppedEventsLeadToOneRescan()
    {
        AgentHome home;
        IngestLog log;
        Deliveries out;
        auto queue = std::make_shared<ThreadQueue>();
        auto engine = makeEngine(home.config(), queue, out);
        // Set before start() and short, so that the four reports fall into one wait and the test
        // stays quick.
        engine->rescanWait = 0.3;
        engine->start(false);
        engine->queue().sync([] {});
        const Date now = Date::now();
        const QString transcript = home.transcript(u"-w-x"_s, u"r1"_s);
        writeFile(transcript, promptLine(u"r1"_s, u"p1"_s, u"hello"_s, now - 3, u"/w/x"_s) +
                                  imageResultLine(u"r1"_s, u"t1"_s, makePng(40, 40, 31), now - 2, u"/w/x"_s));
        for (int i = 0; i < 4; ++i)
            engine->deliverEvents(home.projects, {}, {0x2});
        QVERIFY(out.waitFor([](const Snapshot& s) { return s.items.size() == 1; }));
        // Longer than the 0.3 s wait, so a second rescan scheduled by one of the later reports
        // would have run and been counted.
        QThread::msleep(500);
        qint64 rescans = 0;
        // Read on the queue's thread, where the engine does its work, instead of from the test's
        // thread at the same time.
        queue->sync([&] { rescans = engine->rescans(); });
        QCOMPARE(rescans, 1);
        QCOMPARE(log.count(u"events dropped, rescanning 1 paths"_s), 1);
        engine->stop();
    }

    // Checks that publishing gathers changes: the first command starts the delay and those that
    // follow within it share its snapshot.
    void commandsWithinThePublishDelayGiveOneSnapshot()
    {
        AgentHome home;
        Deliveries out;
        auto queue = std::make_shared<VirtualQueue>();
        auto engine = makeEngine(home.config(), queue, out);
        writeFile(home.watched + u"/a.png"_s, makePng(64, 64, 41));
        writeFile(home.watched + u"/b.png"_s, makePng(64, 64, 42));
        setModified(home.watched + u"/a.png"_s, Date::now() - 5);
        setModified(home.watched + u"/b.png"_s, Date::now() - 5);
        engine->start(false);
        queue->runUntilIdle();
        QCOMPARE(out.latest()->items.size(), 2);
        const int before = out.snapshotCount();
        const QString a = out.latest()->items[0].id;
        const QString b = out.latest()->items[1].id;
        // Seen at 0 s and hidden at 0.02 s; at 0.04 s there is no new snapshot, and at 0.09 s
        // there is exactly one with both changes. The publish delay therefore ends somewhere
        // between the last two moments.
        engine->markSeen({a});
        queue->advance(0.02);
        engine->hide({b});
        queue->advance(0.02);
        QCOMPARE(out.snapshotCount(), before);
        queue->advance(0.05);
        QCOMPARE(out.snapshotCount(), before + 1);
        QCOMPARE(out.latest()->items.size(), 1);
        QVERIFY(!out.latest()->items.first().isUnread());
        QCOMPARE(out.latest()->hidden.size(), 1);
        // A configuration change of the limit alone publishes although the store did not change.
        auto smaller = engine->config();
        smaller.maxItems = 1;
        engine->update(smaller);
        // Virtual time does not move here, so a changed configuration is published without the
        // delay that commands have.
        queue->runUntilIdle();
        QCOMPARE(out.snapshotCount(), before + 2);

        engine->stop();
        // Would bring the item back and cause a snapshot if the engine still accepted commands.
        engine->unhide({b});
        queue->advance(1.0);
        QCOMPARE(out.snapshotCount(), before + 2);  // nothing after stop()
    }

    // Holds each settle check back until the test runs it, and lets the file grow by a byte before
    // every one, so each check finds a changed file and has to schedule the next.
    void settleBacksOffWhileAFileKeepsChanging()
    {
        AgentHome home;
        Deliveries out;
        auto queue = std::make_shared<VirtualQueue>();
        auto engine = makeEngine(home.config(), queue, out);
        std::vector<double> delays;
        std::function<void()> pending;
        engine->scheduleSettle = [&](double delay, std::function<void()> work) {
            delays.push_back(delay);
            pending = std::move(work);
        };
        engine->start(false);
        queue->runUntilIdle();
        const QString file = home.watched + u"/growing.png"_s;
        QByteArray bytes = makePng(64, 64, 51);
        writeFile(file, bytes);
        engine->deliverEvents(home.watched, {file}, {0x100});
        queue->runUntilIdle();
        for (int step = 0; step < 11; ++step) {
            QVERIFY(pending);
            bytes.append('x');  // still being written
            writeFile(file, bytes);
            // Taken out and cleared before it runs: the check fills `pending` again, and the
            // QVERIFY at the top of the next round proves that it did.
            auto run = std::move(pending);
            pending = nullptr;
            run();
            queue->runUntilIdle();
        }
        // One delay from the event and one from each of the 11 checks make 12. Five waits of 0.3 s
        // come first, then they double to 0.6, 1.2, 2.4 and 4.8; the next would be 9.6 and is held
        // at 5.0.
        const std::vector<double> expected{0.3, 0.3, 0.3, 0.3, 0.3, 0.6, 1.2, 2.4, 4.8, 5.0, 5.0, 5.0};
        QCOMPARE(delays, expected);
        QVERIFY(out.latest()->items.isEmpty());
        // Once it stops changing it is taken at the next look.
        auto run = std::move(pending);
        // The file has not changed since the check before, so this one takes it, however long the
        // last delay was.
        run();
        // Enough virtual time for the publish that follows.
        queue->advance(0.1);
        QCOMPARE(out.latest()->items.size(), 1);
        engine->stop();
    }

    // Two clocks are kept apart here: the queue's virtual time decides when the sweep runs, the
    // engine's clock how old an item is.
    void hourlySweepPurgesOldItems()
    {
        AgentHome home;
        Deliveries out;
        auto queue = std::make_shared<VirtualQueue>();
        double extra = 0;
        auto config = home.config();
        config.retentionDays = 1;
        // The clock refers to `extra`, so a later change to it ages the items at once without
        // firing a timer.
        auto engine = makeEngine(config, queue, out, [&] { return Date::now() + extra; });
        writeFile(home.watched + u"/old.png"_s, makePng(64, 64, 61));
        setModified(home.watched + u"/old.png"_s, Date::now() - 5);
        // The sweep's timer exists only while watching, so start(false) would leave the old item
        // in place.
        engine->start(true);
        queue->runUntilIdle();
        QCOMPARE(out.latest()->items.size(), 1);
        // Two days against a retention of one. The item still stays until the sweep comes round.
        extra = 2 * 86400.0;
        // At 3599 s the item is there; 2 s more pass the full hour and leave a second for the
        // publish.
        queue->advance(3599);
        QCOMPARE(out.latest()->items.size(), 1);
        queue->advance(2);
        QVERIFY(out.latest()->items.isEmpty());
        engine->stop();
    }

    // One image from each of three sources: transcript, scratchpad and watched folder. A second
    // engine on the same home must show all three from the store and add none again.
    void restartFindsEverythingWithoutIngestingTwice()
    {
        AgentHome home;
        const Date now = Date::now();
        writeFile(home.transcript(u"-w-r"_s, u"rs"_s),
                  promptLine(u"rs"_s, u"p1"_s, u"first"_s, now - 20, u"/w/r"_s) +
                      imageResultLine(u"rs"_s, u"t1"_s, makePng(50, 50, 71), now - 10, u"/w/r"_s));
        const QString pad = home.scratchpad(u"-w-r"_s, u"rs"_s);
        writeFile(pad + u"/plot.png"_s, makePng(64, 64, 72));
        setModified(pad + u"/plot.png"_s, now - 8);
        writeFile(home.watched + u"/w.png"_s, makePng(64, 64, 73));
        setModified(home.watched + u"/w.png"_s, now - 8);

        QList<ShelfItem> first;
        {
            IngestLog log;
            StartedEngine started(home.config());
            auto& [out, queue, engine] = started;
            // Copied out, because the first engine and its deliveries end with this block.
            first = out.latest()->items;
            QCOMPARE(first.size(), 3);
            QCOMPARE(log.count(u"added "_s), 3);
            engine->stop();
        }
        IngestLog log;
        StartedEngine started(home.config());
        auto& [out, queue, engine] = started;
        QCOMPARE(log.count(u"added "_s), 0);
        QCOMPARE(out.latest()->items.size(), 3);
        // Compared position by position, so the order has to survive the restart along with the
        // ids.
        for (qsizetype i = 0; i < first.size(); ++i)
            QCOMPARE(out.latest()->items[i].id, first[i].id);
        engine->stop();
    }

    // A pass reads its files ahead on threads of their own; what it stores is what reading each file in
    // its turn stores: the same items, sizes, merges and copies, and no temporary left over.
    void filesReadAheadStoreWhatFilesReadInTurnDo()
    {
        // Runs the same folders through two engines, one with no threads for reading ahead and one
        // with four, and compares everything stored. The inputs mix plain images with equal bytes,
        // a page, a broken image, a hidden file and a screenshot, so that each decision is made in
        // both ways.
        AgentHome home;
        const Date now = Date::now();
        const QString pad = home.scratchpad(u"-w-a"_s, u"as"_s);
        // All files get the same date, so the results of the two passes cannot differ because of
        // it.
        const auto put = [&](const QString& path, const QByteArray& bytes) {
            writeFile(path, bytes);
            setModified(path, now - 30);
        };
        for (int i = 0; i < 40; ++i)
            put(pad + u"/plot-%1.png"_s.arg(i), makePng(40 + i, 40, 300 + unsigned(i)));
        put(pad + u"/again.png"_s, makePng(40, 40, 300));    // the same bytes as plot-0
        put(pad + u"/page.html"_s, "<title>Report</title>" + QByteArray(600, ' '));
        put(pad + u"/broken.png"_s, QByteArray(600, 'x'));
        put(pad + u"/.hidden.png"_s, makePng(9, 9, 7));
        // Equal bytes under two names in a watched folder stay two items, while in the scratchpad
        // the second name joins the first item.
        put(home.watched + u"/w.png"_s, makePng(53, 42, 8));
        put(home.watched + u"/w-copy.png"_s, makePng(53, 42, 8));
        const QString shots = home.chrome + u"/claude-chrome-screenshots-3"_s;
        QVERIFY(QDir().mkpath(shots));
        QCOMPARE(::chmod(QFile::encodeName(shots).constData(), 0700), 0);
        put(shots + u"/screenshot-1.jpg"_s, makePng(50, 40, 9));

        // What is compared for each item: its details, the name of its copy and the bytes of that
        // copy. The defaulted operator compares them all, so a new field is covered without
        // further work.
        struct Stored {
            QString id, title, file;
            qint64 width, height;
            QByteArray bytes;
            bool operator==(const Stored&) const = default;
        };
        const auto pass = [&](int threads) {
            // Each pass starts from an empty store, otherwise the second would find the items of
            // the first and read nothing.
            QDir(home.support).removeRecursively();
            QDir().mkpath(home.support);
            Deliveries out;
            auto queue = std::make_shared<VirtualQueue>();
            auto engine = makeEngine(home.config(), queue, out);
            // Set before start(), since the first pass already uses it.
            engine->prefetchThreads = threads;
            engine->start(false);
            queue->runUntilIdle();
            std::vector<Stored> stored;
            const Snapshot snapshot = *out.latest();
            for (const ShelfItem& item : snapshot.items) {
                const QString file = item.fileURL ? item.fileURL->toLocalFile() : QString();
                // A missing width or height becomes -1, so that it differs from every real size
                // and still compares equal to another missing one.
                stored.push_back({item.id, item.title, QFileInfo(file).fileName(), item.width.value_or(-1),
                                  item.height.value_or(-1), file.isEmpty() ? QByteArray() : readFile(file)});
            }
            // Sorted by id, since the order of items with the same date is not what the test is
            // about.
            std::sort(stored.begin(), stored.end(), [](const Stored& a, const Stored& b) { return a.id < b.id; });
            // The temporaries' names begin with a dot, so QDir lists them only with the Hidden
            // flag.
            const QStringList left = QDir(home.support + u"/items"_s)
                                         .entryList({u".vireko-tmp-*"_s}, QDir::Files | QDir::Hidden);
            engine->stop();
            return std::pair{stored, left};
        };
        const auto [inTurn, inTurnLeft] = pass(0);
        const auto [ahead, aheadLeft] = pass(4);
        // 40 plots (one also under another name), the page (not the broken image), two watched files of the
        // same bytes, the screenshot.
        QCOMPARE(inTurn.size(), std::size_t(44));
        QVERIFY(ahead == inTurn);
        QVERIFY(inTurnLeft.isEmpty());
        QVERIFY(aheadLeft.isEmpty());
    }

    // One image from each of three sources fails to be copied during the first run. After a
    // restart all three must arrive, although by then their dates alone would no longer bring them
    // in.
    void itemsThatCouldNotBeStoredArriveAfterARestart()
    {
        AgentHome home;
        const Date now = Date::now();
        writeFile(home.transcript(u"-w-f"_s, u"fs"_s),
                  promptLine(u"fs"_s, u"p1"_s, u"plot it"_s, now - 20, u"/w/f"_s) +
                      imageResultLine(u"fs"_s, u"t1"_s, makePng(50, 50, 81), now - 10, u"/w/f"_s));
        const QString pad = home.scratchpad(u"-w-f"_s, u"fs"_s);
        writeFile(pad + u"/plot.png"_s, makePng(64, 64, 82));
        setModified(pad + u"/plot.png"_s, now - 8);
        writeFile(home.watched + u"/w.png"_s, makePng(64, 64, 83));
        setModified(home.watched + u"/w.png"_s, now - 8);
        const QString items = home.support + u"/items"_s;
        {
            Deliveries out;
            auto queue = std::make_shared<VirtualQueue>();
            auto engine = makeEngine(home.config(), queue, out);
            // Nothing can be copied while a plain file stands where the items folder belongs.
            QVERIFY(QDir(items).removeRecursively());
            // A path that is taken by a plain file cannot become a folder, and this stops even a
            // process running as root, which file modes would not.
            writeFile(items, "not a folder");
            engine->start(false);
            queue->runUntilIdle();
            QVERIFY(out.latest()->items.isEmpty());
            engine->stop();
        }
        QVERIFY(QFile::remove(items));
        QVERIFY(QDir().mkpath(items));

        // A quarter of an hour later everything is outside the recent window, and still nothing is lost.
        StartedEngine started(home.config(), false, [now] { return now + 900.0; });
        auto& [out, queue, engine] = started;
        const Snapshot snapshot = *out.latest();
        // Gathers the sources of all items, so that three items from one source could not pass for
        // one from each.
        SourceSet sources;
        for (const ShelfItem& item : snapshot.items)
            sources.insert(item.sourceKinds.begin(), item.sourceKinds.end());
        QCOMPARE(snapshot.items.size(), 3);
        QCOMPARE(sources, (SourceSet{Source::scratchpad, Source::transcript, Source::folder}));
        // Starts as false and is checked together with the result of inspect(), so a call that
        // never ran could not pass.
        bool nothingWaits = false;
        QVERIFY(engine->inspect(
            [&](const Store& store, const Ingest&) { nothingWaits = store.retryPaths().empty(); }));
        QVERIFY(nothingWaits);
        engine->stop();
    }

    // A file that could not be read must not be remembered by its size and date as done with. The
    // rejected file in EngineRulesTest is remembered that way; this one has to be tried again at
    // the next event.
    void unreadableFilesAreTakenOnceReadable()
    {
        AgentHome home;
        StartedEngine started(home.config());
        auto& [out, queue, engine] = started;
        const QString padFile = home.scratchpad(u"-w-u"_s, u"us"_s) + u"/locked.png"_s;
        const QString folderFile = home.watched + u"/locked.png"_s;
        for (const QString& path : {padFile, folderFile}) {
            writeFile(path, makePng(64, 64, path.size()));
            setModified(path, Date::now() - 5);
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0), 0);
        }
        {
            // Ends with this block, before the files get their permissions back.
            DeniedReads denied;
            engine->deliverEvents(home.scratch, {padFile}, {0x100});
            engine->deliverEvents(home.watched, {folderFile}, {0x100});
            queue->runUntilIdle();
            // Time for the settle checks and the publish, so the empty list below is a result and
            // not just too early a look.
            queue->advance(1.0);
        }
        QVERIFY(out.latest()->items.isEmpty());
        // chmod changes neither size nor date; its event alone brings the files in.
        for (const QString& path : {padFile, folderFile})
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0644), 0);
        engine->deliverEvents(home.scratch, {padFile}, {0x400});
        engine->deliverEvents(home.watched, {folderFile}, {0x400});
        queue->runUntilIdle();
        queue->advance(1.0);
        QCOMPARE(out.latest()->items.size(), 2);
        engine->stop();
    }

    // Three ways for an old file to reach a watched folder; the test below runs once for each row.
    void watchedFileCountsFromItsArrival_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("copied in") << u"copy"_s;
        QTest::newRow("moved in") << u"move"_s;
        QTest::newRow("linked in") << u"link"_s;
    }

    // A file's modification date can be much older than its arrival, so items from watched folders
    // are dated by the later of creation and last status change.
    void watchedFileCountsFromItsArrival()
    {
        QFETCH(QString, how);
        AgentHome home;
        StartedEngine started(home.config());
        auto& [out, queue, engine] = started;
        const QString outside = home.root + u"/downloads/old.png"_s;
        writeFile(outside, makePng(64, 64, 91));
        // Last modified as it was made, a moment before it reaches the folder.
        const auto made = fs::info(outside);
        // Not every file system records when a file was made; without that the modification date
        // stands in for it.
        const Date modified = made->created.value_or(*made->modified);
        setModified(outside, modified);
        QThread::msleep(20);  // the file system's clock moves on before the file arrives
        const QString inside = home.watched + u"/old.png"_s;
        const QByteArray from = QFile::encodeName(outside);
        const QByteArray to = QFile::encodeName(inside);
        if (how == u"copy"_s) {
            QVERIFY(QFile::copy(outside, inside));
            // Putting the old modification date back is itself a status change, so the copy's
            // change time still tells of its arrival.
            setModified(inside, modified);  // as cp -p and most downloaders keep it
        } else if (how == u"move"_s) {
            QCOMPARE(::rename(from.constData(), to.constData()), 0);
        } else {
            QCOMPARE(::link(from.constData(), to.constData()), 0);
        }
        const auto arrived = fs::info(inside);
        // The file system renews the change time for a copy, a rename and a new link, though the
        // last two keep the creation time. A missing creation time counts as the distant past, so
        // the change time wins then.
        const Date expected = std::max(arrived->created.value_or(fs::distantPast), *arrived->changed);
        // Makes sure that the two dates differ; if they were equal, an item dated by its
        // modification would pass the test too.
        QVERIFY(expected > modifiedOf(inside));
        engine->deliverEvents(home.watched, {inside}, {0x100});
        queue->runUntilIdle();
        queue->advance(1.0);
        QCOMPARE(out.latest()->items.size(), 1);
        QCOMPARE(out.latest()->items.first().createdAt, expected);
        engine->stop();
    }

    // The callback reports changes, not every check: false once at the start, true once when the
    // folder appears, and nothing for the second event.
    void projectsFolderReport()
    {
        AgentHome home;
        // AgentHome has made this folder, so it must go before the engine starts and first looks
        // for it.
        QDir(home.projects).removeRecursively();
        StartedEngine started(home.config());
        auto& [out, queue, engine] = started;
        QCOMPARE(out.founds(), std::vector<bool>{false});
        QDir().mkpath(home.projects);
        engine->deliverEvents(home.projects, {home.projects}, {0x100});
        engine->deliverEvents(home.projects, {home.projects}, {0x100});
        queue->runUntilIdle();
        QCOMPARE(out.founds(), (std::vector<bool>{false, true}));
        engine->stop();
    }

    // Callbacks set after start(): the first publish after onSnapshot is set delivers although nothing
    // changed, and the next check after onClaudeFound is set reports the folder once.
    void callbacksSetAfterStart()
    {
        AgentHome home;
        auto queue = std::make_shared<VirtualQueue>();
        // Built directly instead of through makeEngine, which would set both callbacks before
        // start().
        auto engine = std::make_unique<Engine>(
            home.config(), queue, [](std::function<void()> work) { work(); }, &Date::now);
        engine->start(false);
        queue->runUntilIdle();
        // Declared after the engine and so destroyed before it, which is why the engine has to be
        // stopped before the function ends.
        Deliveries out;
        engine->setOnSnapshot([&out](const Snapshot& s) { out.snapshot(s); });
        engine->setOnClaudeFound([&out](bool f) { out.found(f); });
        // Setting a callback brings nothing by itself: the queue runs dry and no call has been
        // made.
        queue->runUntilIdle();
        QCOMPARE(out.snapshotCount(), 0);
        QVERIFY(out.founds().empty());
        engine->update(home.config());  // publishes with the revision unchanged
        engine->deliverEvents(home.projects, {home.projects}, {0x100});
        // The second event finds the folder already reported, so one true is all that arrives.
        engine->deliverEvents(home.projects, {home.projects}, {0x100});
        queue->runUntilIdle();
        QCOMPARE(out.snapshotCount(), 1);
        QCOMPARE(out.founds(), std::vector<bool>{true});
        engine->stop();
        // After stop() a callback set is never called.
        Deliveries late;
        engine->setOnSnapshot([&late](const Snapshot& s) { late.snapshot(s); });
        engine->update(home.config());
        queue->runUntilIdle();
        QCOMPARE(late.snapshotCount(), 0);
    }

    // The owner stopped the queue first: stop() still writes what the store holds, on the calling thread.
    void stopAfterTheQueueStoppedStillWritesTheStore()
    {
        // Normally the debounced save would run on the queue. With the queue gone, the hidden id
        // reaches the disk only if stop() writes it without the queue's help.
        AgentHome home;
        Deliveries out;
        auto queue = std::make_shared<ThreadQueue>();
        auto engine = makeEngine(home.config(), queue, out);
        engine->start(false);
        // No item has this id, so the hidden list is the only thing in the store that this
        // changes.
        engine->hide({u"some-id"_s});
        QVERIFY(queue->sync([] {}));  // hidden; the save waits out its debounce
        queue->stop();
        engine->stop();
        // The engine and its store are gone before the folder is opened again, so the check below
        // sees what was written to disk.
        engine.reset();
        QVERIFY(Store(home.support).hidden().contains(u"some-id"_s));
    }
};

VIREKO_TEST(EngineTest)
#include "EngineTest.moc"
