// The transcript set: which files are transcripts, which changed recently, offsets through the store, and
// letting quiet transcripts go.
#include "core/engine/Ingest.h"
#include "core/engine/TranscriptSet.h"
#include "core/model/VirekoPaths.h"
#include "tests/core/engine/TranscriptLineCases.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace vireko;
using namespace vireko::test;
using namespace Qt::StringLiterals;

namespace {

// Keeps read offsets in memory, keyed by path. The set under test holds a reference to it, so a
// test can plant an offset before a read and look at what was stored afterwards.
class FakeStorage : public TranscriptSet::Storage {
public:
    QHash<QString, quint64> offsets;
    // Counts calls to setOffset, not distinct paths or changed values, so a test can tell "nothing
    // was stored" from "the same offset was stored again".
    int writes = 0;

    std::optional<quint64> offset(const QString& path) const override
    {
        auto it = offsets.constFind(path);
        // A path without an entry gives nullopt rather than 0, which keeps "never read" apart from
        // "read up to byte 0".
        return it == offsets.cend() ? std::nullopt : std::optional<quint64>(*it);
    }
    void setOffset(quint64 offset, const QString& path) override
    {
        offsets.insert(path, offset);
        ++writes;
    }
};

// Sets a file's modification time to a whole number of Unix seconds.
void touch(const QString& path, qint64 unixSeconds)
{
    // utimensat takes the access time first and the modification time second. Both get zero
    // nanoseconds, so tests that sit exactly on a cutoff compare whole seconds.
    const timespec times[2] = {{time_t(unixSeconds), 0}, {time_t(unixSeconds), 0}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

constexpr qint64 then = 1748779200;  // 2025-06-01T12:00:00Z
// The same instant as the file times set by touch. Passing it as "now" makes a file's age a plain
// difference: a file touched at then - 600 is exactly 600 seconds old, whatever the real clock
// says.
const Date thenDate = Date::fromUnix(double(then));

// Flattens the batches in delivery order and keeps repeats, so a prompt handed out twice shows up
// twice in the comparison.
QStringList promptIDs(const QList<TranscriptBatch>& batches)
{
    QStringList ids;
    for (const TranscriptBatch& b : batches)
        for (const Prompt& p : b.prompts)
            ids.append(p.id);
    return ids;
}

}  // namespace

// QtTest runs init() before each test function, while this object and its temporary folder live
// through all of them. Whatever one test leaves on disk or in the store has to be cleared there.
class TranscriptSetTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString projects;
    FakeStorage store;

    QUrl root() const { return QUrl::fromLocalFile(projects); }
    QString at(const QString& name) const { return projects + u'/' + name; }
    void transcript(const QString& name, qint64 modified, const QByteArray& content = {})
    {
        // The content goes first: writing after touch would move the modification time to the
        // present and spoil the age the test asked for.
        writeFile(at(name), content);
        touch(at(name), modified);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(dir.isValid());
        // The temporary folder may itself lie behind a link. The set reports resolved paths once
        // its folder exists, so the expected strings are built from the resolved path too.
        projects = VirekoPaths::canonicalPath(dir.path()) + u"/projects"_s;
        // Empties the folder but makes only the temporary folder again, not the projects folder
        // inside it. Tests about a missing projects folder depend on that.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        // Several tests use the same names, such as p1/s1.jsonl. An offset left over from one of
        // them would make the next start reading in the middle of its file.
        store = FakeStorage();
    }

    void missingOrEmptyProjectsFolder()
    {
        TranscriptSet set(root(), store);
        QVERIFY(set.recent(600, thenDate).isEmpty());
        QDir().mkpath(projects);
        // The same set is asked again after the folder was made, so a first look at a missing
        // folder must not leave it in a failed state.
        QVERIFY(set.recent(600, thenDate).isEmpty());
    }

    void recentTranscripts()
    {
        // With a limit of 600 seconds and "now" at 12:00:00 the cutoff is 11:50:00. A file changed
        // at that very second counts as recent; one from 11:49:59 does not.
        transcript(u"p1/a.jsonl"_s, then - 600);              // at the cutoff
        transcript(u"p1/b.jsonl"_s, then - 601);              // a moment older
        transcript(u"p1/s1/subagents/x.jsonl"_s, then - 10);  // a sub-agent
        transcript(u"p1/s1/subagents/old.jsonl"_s, then - 9999);
        // Recent now, yet left out: transcripts count directly in a project folder or directly in
        // a session's subagents folder. This line and the two after it are one level off either
        // place.
        transcript(u"p1/s1/c.jsonl"_s, then);                 // directly in a session folder
        transcript(u"p1/s1/subagents/deep/y.jsonl"_s, then);  // below a subagents entry
        transcript(u"top.jsonl"_s, then);                     // directly in the projects folder
        transcript(u"p1/notes.txt"_s, then);
        transcript(u"p1/d.jsonl.bak"_s, then);
        transcript(u"p2/.hidden.jsonl"_s, then);
        TranscriptSet set(root(), store);
        QStringList found = set.recent(600, thenDate);
        // Listing order is the file system's; the set only guarantees which paths are found.
        found.sort();
        QCOMPARE(found, (QStringList{at(u"p1/a.jsonl"_s), at(u"p1/s1/subagents/x.jsonl"_s),
                                     at(u"p2/.hidden.jsonl"_s)}));
        // Moving "now" on by a millisecond puts the cutoff just after p1/a.jsonl, which drops out.
        // The sub-agent and the hidden file remain.
        QVERIFY(set.recent(600, thenDate + 0.001).size() == 2);
    }

    void ownership_data()
    {
        QTest::addColumn<QString>("tail");
        QTest::addColumn<bool>("owned");
        QTest::newRow("session") << u"/s/x.jsonl"_s << true;
        QTest::newRow("sub-agent") << u"/s/d/subagents/y.jsonl"_s << true;
        // The tail is joined to the folder's path without a slash, giving
        // ".../projectsx/s/x.jsonl". A bare string prefix test would take that for a file inside
        // the projects folder.
        QTest::newRow("sibling folder") << u"x/s/x.jsonl"_s << false;
        QTest::newRow("upper-case suffix") << u"/s/x.JSONL"_s << false;
        QTest::newRow("json") << u"/s/x.json"_s << false;
        QTest::newRow("the folder itself") << u""_s << false;
    }
    void ownership()
    {
        QFETCH(QString, tail);
        QFETCH(bool, owned);
        QDir().mkpath(projects);
        TranscriptSet set(root(), store);
        // None of these files is written, so ownership is decided from the path and its suffix and
        // not from what is on disk.
        QCOMPARE(set.owns(projects + tail), owned);
        QVERIFY(!set.owns(u"/elsewhere/s/x.jsonl"_s));
    }

    void pathOfASession()
    {
        QDir().mkpath(projects);
        TranscriptSet set(root(), store);
        // The session's file does not exist either: the path is put together from the project's
        // folder name and the session ID.
        QCOMPARE(set.path(u"s"_s, u"abc"_s), projects + u"/s/abc.jsonl"_s);
    }

    void baseFoundOnceTheFolderAppears()
    {
        // The projects folder lies behind a link and does not exist yet when the set is made.
        const QString real = dir.path() + u"/real"_s;
        QDir().mkpath(real);
        QVERIFY(QFile::link(real, dir.path() + u"/link"_s));
        const QString linked = dir.path() + u"/link/projects"_s;
        TranscriptSet set(QUrl::fromLocalFile(linked), store);
        // As long as the folder is missing there is nothing to resolve, and the set answers with
        // the path it was given, link included.
        QCOMPARE(set.base(), linked);

        writeFile(real + u"/projects/p1/s1.jsonl"_s, {});
        touch(real + u"/projects/p1/s1.jsonl"_s, then);
        const QString canonical = VirekoPaths::canonicalPath(real) + u"/projects"_s;
        // The same set now gives the resolved path, so the unresolved answer from before must not
        // be kept for good. The checks below show ownership, listing and session paths all
        // following the new base.
        QCOMPARE(set.base(), canonical);
        QVERIFY(set.owns(canonical + u"/p1/s1.jsonl"_s));
        QCOMPARE(set.recent(600, thenDate), QStringList{canonical + u"/p1/s1.jsonl"_s});
        QCOMPARE(set.path(u"p1"_s, u"s1"_s), canonical + u"/p1/s1.jsonl"_s);
    }

    void readsFromTheStoredOffset()
    {
        const QByteArray first = userPrompt(u"s1"_s, u"p1"_s, u"one"_s) + '\n';
        const QByteArray second = userPrompt(u"s1"_s, u"p2"_s, u"two"_s) + '\n';
        transcript(u"p1/s1.jsonl"_s, then, first + second);
        transcript(u"p1/s2.jsonl"_s, then, first + second);
        // The size of the first line includes its line feed, so this offset points at the first
        // byte of the second line. The other file has no entry and is read from its start.
        store.offsets.insert(at(u"p1/s1.jsonl"_s), quint64(first.size()));
        TranscriptSet set(root(), store);

        QList<TranscriptBatch> batches;
        const auto collect = [&](const TranscriptBatch& b) { batches.append(b); };
        set.read(at(u"p1/s1.jsonl"_s), thenDate, collect);
        QCOMPARE(promptIDs(batches), QStringList{u"p2"_s});
        QVERIFY(set.isOpen(at(u"p1/s1.jsonl"_s)));
        batches.clear();
        set.read(at(u"p1/s2.jsonl"_s), thenDate, collect);
        QCOMPARE(promptIDs(batches), (QStringList{u"p1"_s, u"p2"_s}));
        QCOMPARE(store.offsets.value(at(u"p1/s2.jsonl"_s)), quint64(first.size() + second.size()));

        // Unchanged: nothing delivered, the same offset.
        batches.clear();
        set.read(at(u"p1/s2.jsonl"_s), thenDate, collect);
        QVERIFY(batches.isEmpty());
        QCOMPARE(store.offsets.value(at(u"p1/s2.jsonl"_s)), quint64(first.size() + second.size()));
    }

    void offsetNeverRunsAhead()
    {
        QByteArray content;
        for (int i = 0; i < 50; ++i)
            content += userPrompt(u"s1"_s, u"p%1"_s.arg(i), u"text"_s) + '\n';
        transcript(u"p1/s1.jsonl"_s, then, content);
        // With 1000 as the third argument the 50 lines arrive in more than five batches. In a
        // single batch there would be no earlier one whose offset could be checked.
        TranscriptSet set(root(), store, 1000);
        const QString path = at(u"p1/s1.jsonl"_s);
        qsizetype delivered = 0;
        int batches = 0;
        set.read(path, thenDate, [&](const TranscriptBatch& batch) {
            ++batches;
            // When a batch arrives, the stored offset covers only the lines of the batches before it.
            const qsizetype stored = qsizetype(store.offset(path).value_or(0));
            // Checked before this batch's own bytes are added below. For the first batch both
            // sides are 0; for the second, the stored offset equals the first batch's bytes.
            // Storing it before the callback returned would break the match, and an interrupted
            // callback could then lose lines.
            QCOMPARE(stored, delivered);
            // The file holds nothing but prompts made with these same arguments, so building each
            // line again gives its exact length. The 1 is the line feed.
            for (const Prompt& p : batch.prompts)
                delivered += userPrompt(u"s1"_s, p.id, u"text"_s).size() + 1;
        });
        QVERIFY(batches > 5);
        QCOMPARE(delivered, content.size());
        QCOMPARE(store.offset(path), quint64(content.size()));
    }

    void aRefusedBatchIsReadAgainNextTime()
    {
        QByteArray content;
        for (int i = 0; i < 30; ++i)
            content += userPrompt(u"s1"_s, u"p%1"_s.arg(i), u"text"_s) + '\n';
        transcript(u"p1/s1.jsonl"_s, then, content);
        TranscriptSet set(root(), store, 1000);
        const QString path = at(u"p1/s1.jsonl"_s);
        QStringList first;
        int handed = 0;
        std::optional<quint64> storedAtRefusal;
        QVERIFY(!set.readTaking(path, thenDate, [&](const TranscriptBatch& batch) {
            if (++handed == 3) {
                // Taken during the third call, when two batches have been accepted. The offset
                // must still be this one after the refusal.
                storedAtRefusal = store.offset(path);
                return false;
            }
            first += promptIDs({batch});
            return true;
        }));
        QCOMPARE(handed, 3);  // nothing after the refused batch
        // The refused read does not leave its tailer open, so the next read starts again from the
        // stored offset instead of from wherever the refused read had got to.
        QVERIFY(!set.isOpen(path));
        QCOMPARE(store.offset(path), storedAtRefusal);
        // The next read goes on from the last batch taken, so nothing is skipped.
        QStringList second;
        QVERIFY(set.readTaking(path, thenDate, [&](const TranscriptBatch& batch) {
            second += promptIDs({batch});
            return true;
        }));
        QStringList all;
        for (int i = 0; i < 30; ++i)
            all.append(u"p%1"_s.arg(i));
        // The two reads together give p0 to p29 once each and in order: the refused batch is
        // repeated, and the two batches taken before it are not.
        QCOMPARE(first + second, all);
        QCOMPARE(store.offset(path), quint64(content.size()));
        QVERIFY(set.isOpen(path));
    }

    // The start's read spreads files over threads; what reaches `take` is what one thread reading them in
    // turn hands out, in the same order, with the same offsets stored, a refusal included. The first file is
    // by far the longest, so that later ones are parsed before it.
    // A read-ahead of one byte makes every thread but the one reading the file handed out wait after each
    // batch, so the hand-over between them is exercised at every step.
    void severalThreadsHandOutInTheListedOrder_data()
    {
        QTest::addColumn<int>("refuseFile");
        QTest::addColumn<qint64>("readAhead");
        // paths.indexOf gives 0 to 6 for the seven files, so -1 matches none of them and no batch
        // is refused.
        QTest::newRow("all taken") << -1 << TranscriptSet::readAheadBytes;
        QTest::newRow("one file refuses a batch") << 2 << TranscriptSet::readAheadBytes;
        QTest::newRow("all taken, no read-ahead") << -1 << qint64(1);
        QTest::newRow("one file refuses a batch, no read-ahead") << 2 << qint64(1);
        QTest::newRow("the first file refuses, no read-ahead") << 0 << qint64(1);
    }
    void severalThreadsHandOutInTheListedOrder()
    {
        QFETCH(int, refuseFile);
        QFETCH(qint64, readAhead);
        QStringList paths;
        for (int f = 0; f < 7; ++f) {
            QByteArray content;
            const int lines = f == 0 ? 3000 : 20;
            for (int i = 0; i < lines; ++i)
                content += userPrompt(u"s%1"_s.arg(f), u"f%1-p%2"_s.arg(f).arg(i), u"text"_s) + '\n';
            const QString name = u"p1/s%1.jsonl"_s.arg(f);
            transcript(name, then, content);
            paths.append(at(name));
        }
        struct Run {
            QStringList handed;  // path and prompt ids of every batch, in the order `take` saw them
            std::vector<bool> taken;
            QHash<QString, quint64> offsets;
            QList<bool> open;  // each path's tailer kept after the read
        };
        // Each run gets its own storage and set. With shared ones the second run would find the
        // stored offsets of the first and have nothing to read.
        const auto run = [&](int threads) {
            FakeStorage storage;
            TranscriptSet set(root(), storage, 1000);
            Run result;
            QHash<QString, int> seen;
            // Appends to shared results without a lock, so it relies on readTakingAll not calling
            // it from two threads at once.
            const auto take = [&](const QString& path, const TranscriptBatch& batch) {
                result.handed.append(path + u':' + promptIDs({batch}).join(u','));
                // The counter goes up for the refusing file alone, because && stops early for the
                // others. That file's first batch is taken and its second refused, which leaves a
                // stored offset partway through it.
                return !(paths.indexOf(path) == refuseFile && ++seen[path] == 2);
            };
            result.taken = set.readTakingAll(
                paths, [] { return thenDate; }, take, threads, readAhead);
            result.offsets = storage.offsets;
            for (int f = 0; f < paths.size(); ++f)
                result.open.append(set.isOpen(paths[f]));
            return result;
        };
        const Run alone = run(1);
        const Run spread = run(4);
        // Guards the comparison below: with few batches, two runs could agree on the order by
        // chance.
        QVERIFY(alone.handed.size() > 30);
        QCOMPARE(spread.handed, alone.handed);
        QCOMPARE(spread.taken, alone.taken);
        QCOMPARE(spread.offsets, alone.offsets);
        QCOMPARE(spread.open, alone.open);
        // A refusal affects its own file and the rest are still taken to the end. The bool() is
        // needed because std::vector<bool> hands out a proxy object, not a bool.
        for (int f = 0; f < paths.size(); ++f)
            QCOMPARE(bool(spread.taken[std::size_t(f)]), f != refuseFile);
    }

    // The threads that read the files can do the taker's own work on each batch first: here, decoding its
    // images. Text that is no base64 reaches the taker as it stood, for the ingest to turn down; without
    // that work the images stay encoded.
    void readingThreadsPrepareTheBatches()
    {
        const QByteArray bytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(300, 'x');
        QStringList paths;
        for (int f = 0; f < 2; ++f) {
            const QString session = u"d%1"_s.arg(f);
            // Each file gives two candidates, a real image followed by text that does not decode,
            // so two files give four, with the real images at the even indexes.
            const QByteArray content = userPrompt(session, u"p"_s, u"text"_s) + '\n' +
                                       toolResult(session, u"t"_s, {bytes.toBase64(), "not base64!"}) + '\n';
            const QString name = u"p1/d%1.jsonl"_s.arg(f);
            transcript(name, then, content);
            paths.append(at(name));
        }
        const auto read = [&](const TranscriptSet::Prepare& prepare) {
            FakeStorage storage;
            TranscriptSet set(root(), storage, 1000);
            QList<Candidate> handed;
            set.readTakingAll(
                paths, [] { return thenDate; },
                [&](const QString&, const TranscriptBatch& batch) {
                    handed.append(batch.candidates);
                    return true;
                },
                2, TranscriptSet::readAheadBytes, prepare);
            return handed;
        };
        const QList<Candidate> decoded = read(decodeImages);
        QCOMPARE(decoded.size(), 4);
        for (qsizetype i = 0; i < decoded.size(); i += 2) {
            const auto* image = std::get_if<Candidate::Bytes>(&decoded[i].payload);
            // A failed QVERIFY returns from the test, so a null pointer is never followed in the
            // lines below it.
            QVERIFY(image);
            QCOMPARE(image->data, bytes);
            QCOMPARE(image->fileExtension, u"png"_s);
            const auto* kept = std::get_if<Candidate::Base64>(&decoded[i + 1].payload);
            QVERIFY(kept);
            QCOMPARE(kept->text, QByteArray("not base64!"));
        }
        // With an empty Prepare even the valid image stays Base64, which shows that the decoding
        // above came from the function passed in.
        for (const Candidate& candidate : read({}))
            QVERIFY(std::holds_alternative<Candidate::Base64>(candidate.payload));
    }

    void missingTranscriptStillOpens()
    {
        TranscriptSet set(root(), store);
        int batches = 0;
        set.read(at(u"p1/none.jsonl"_s), thenDate, [&](const TranscriptBatch&) { ++batches; });
        QCOMPARE(batches, 0);
        QVERIFY(set.isOpen(at(u"p1/none.jsonl"_s)));
        // Nothing was read, so no offset may be recorded for the path, although the set now holds
        // an open tailer for it.
        QCOMPARE(store.writes, 0);
    }

    void prune()
    {
        const QString waiting = at(u"p1/waiting.jsonl"_s);
        const QString done = at(u"p1/done.jsonl"_s);
        // A tool call without its result, so this tailer still awaits one. The other file has no
        // open call.
        transcript(u"p1/waiting.jsonl"_s, then, toolCall(u"s1"_s, u"t1"_s, u"Bash"_s, u"/x"_s) + '\n');
        transcript(u"p1/done.jsonl"_s, then, userPrompt(u"s1"_s, u"p1"_s, u"one"_s) + '\n');
        TranscriptSet set(root(), store);
        const auto ignore = [](const TranscriptBatch&) {};
        set.read(waiting, thenDate, ignore);
        set.read(done, thenDate, ignore);

        set.prune(600, thenDate + 599);
        QVERIFY(set.isOpen(waiting) && set.isOpen(done));
        // Both were last read at then. At 599 seconds they stay; at 601 the finished one is past
        // the 600-second limit, while the waiting one is spared because closing it would lose the
        // pending call.
        set.prune(600, thenDate + 601);
        QVERIFY(set.isOpen(waiting));
        QVERIFY(!set.isOpen(done));
        // The second limit is for tailers awaiting a result. An age of exactly 86400 seconds is
        // still within it, and one second more closes the tailer.
        set.prune(600, 86400, thenDate + 86400);
        QVERIFY(set.isOpen(waiting));
        set.prune(600, 86400, thenDate + 86401);
        QVERIFY(!set.isOpen(waiting));

        // Reopened, a transcript goes on from the stored offset.
        QFile file(done);
        QVERIFY(file.open(QIODevice::Append));
        file.write(userPrompt(u"s1"_s, u"p2"_s, u"two"_s) + '\n');
        file.close();
        QList<TranscriptBatch> batches;
        set.read(done, thenDate + 90000, [&](const TranscriptBatch& b) { batches.append(b); });
        QCOMPARE(promptIDs(batches), QStringList{u"p2"_s});
        // A read that finds nothing new still counts as one.
        set.read(done, thenDate + 100000, ignore);
        // The last read was at 100000 seconds, so the idle time is 1 second. Counted from the last
        // new line, read at 90000, it would be 10001 seconds and the tailer would be closed.
        set.prune(600, thenDate + 100001);
        QVERIFY(set.isOpen(done));
    }
};

VIREKO_TEST(TranscriptSetTest)
#include "TranscriptSetTest.moc"
