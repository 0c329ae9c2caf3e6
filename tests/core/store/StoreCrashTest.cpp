// A process killed at random moments while it saves never leaves a damaged index or offsets file, nor an
// index naming a copy that is not whole on disk (copies are synced in a batch before each index save).
#include "core/store/Store.h"
#include "tests/core/store/StoreTestSupport.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <random>

using namespace vireko;
using namespace vireko::test;
using namespace Qt::StringLiterals;

namespace {

QString roundItem(int round, int n)
{
    return u"r%1-%2"_s.arg(round).arg(n);
}

QByteArray copyBytes(const QString& id)
{
    return id.toUtf8().repeated(200);
}

// The child: load, then copy items in, change and flush as fast as it can until it is killed. After each of
// its first two saves it tells the parent through the pipe, so the parent learns how long one save takes.
[[noreturn]] void saveForever(const QString& root, int round, int ready)
{
    Store store(root);
    for (int n = 0;; ++n) {
        // Three copies to a save, so that a save syncs several at once.
        for (int k = 0; k < 3; ++k) {
            const QString id = roundItem(round, n) + u"-c%1"_s.arg(k);
            ShelfItem item = makeItem(id, Date(round * 1000.0 + n), u"/src/%1-%2.png"_s.arg(n).arg(k));
            const auto copy = store.copyIn(copyBytes(id), id, u"png"_s);
            if (!copy) _exit(3);
            item.fileURL = *copy;
            store.upsert(item);
        }
        store.setOffset(quint64(n), u"/t/%1.jsonl"_s.arg(round));
        store.flush();
        if (n < 2) {
            const char byte = 1;
            if (write(ready, &byte, 1) != 1) _exit(2);
            if (n == 1) close(ready);
        }
    }
}

}  // namespace

class StoreCrashTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedWhileSavingLeavesTheOldOrTheNewIndex()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        {
            Store seed(root);
            for (int i = 0; i < 30; ++i)
                seed.upsert(makeItem(u"seed-%1"_s.arg(i), Date(i), u"/seed/%1.png"_s.arg(i)));
            seed.flush();
        }
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("kill moments from seed %u", seed);
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> saves(0.0, 2.0);

        // At least 60 kills, and more until five of them caught a write in progress (slow builds spend
        // most of a save encoding).
        int cutShort = 0;
        int rounds = 0;
        qsizetype before = 30;
        for (int round = 0; round < 60 || (cutShort < 5 && round < 300); ++round, ++rounds) {
            int pipeFds[2];
            QCOMPARE(pipe(pipeFds), 0);
            const pid_t child = fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                close(pipeFds[0]);
                saveForever(root, round, pipeFds[1]);
            }
            close(pipeFds[1]);
            // The kill comes at a random point of the next two saves, however fast this build saves.
            char byte = 0;
            const bool started = read(pipeFds[0], &byte, 1) == 1;
            QElapsedTimer period;
            period.start();
            const bool again = started && read(pipeFds[0], &byte, 1) == 1;
            const qint64 saveNanoseconds = period.nsecsElapsed();
            close(pipeFds[0]);
            usleep(static_cast<useconds_t>(saves(random) * static_cast<double>(saveNanoseconds) / 1000.0));
            kill(child, SIGKILL);
            int status = 0;
            QCOMPARE(waitpid(child, &status, 0), child);
            QVERIFY2(started && again, "the child never saved");
            QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            if (!QDir(root).entryList({u".vireko-tmp-*"_s}, QDir::Files | QDir::Hidden).isEmpty()) ++cutShort;

            Store loaded(root);
            QVERIFY2(!loaded.isFirstRun(), qPrintable(u"round %1"_s.arg(round)));
            QVERIFY(backups(root).isEmpty());
            // Some save of this round or an earlier one: every earlier item and a gapless run of this
            // round's.
            QVERIFY(loaded.items().size() >= before);
            int ofThisRound = 0;
            while (loaded.items().contains(roundItem(round, ofThisRound) + u"-c0"_s))
                ++ofThisRound;
            QCOMPARE(loaded.items().size(), before + 3 * ofThisRound);
            // Every copy the index names is there, whole.
            for (const ShelfItem& item : loaded.items()) {
                if (!item.fileURL) continue;
                QCOMPARE(readFile(item.fileURL->toLocalFile()), copyBytes(item.id));
            }
            QVERIFY(ofThisRound >= 1);
            QVERIFY(!loaded.offsets().isEmpty());
            QCOMPARE(derivedTablesMismatch(loaded), QString());
            before = loaded.items().size();
        }
        qInfo("%d of %d kills caught a write in progress", cutShort, rounds);
        QVERIFY(cutShort > 0);
        QVERIFY(QDir(root).entryList({u".vireko-tmp-*"_s}, QDir::Files | QDir::Hidden).isEmpty());
    }
};

VIREKO_TEST(StoreCrashTest)
#include "StoreCrashTest.moc"
