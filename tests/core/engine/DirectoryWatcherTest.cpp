// The directory watcher on real temporary folders: recursion, missing roots, scopes, dropped events,
// latency and no-defer, and stopping from anywhere.
#include "core/engine/DirectoryWatcher.h"
#include "core/model/VirekoPaths.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

using namespace vireko;
using Flag = DirectoryWatcher::Flag;
using namespace Qt::StringLiterals;

namespace {

// Gathers the batches a watcher delivers, from whichever thread delivers them.
struct DirectoryWatcherRecorder {
    struct Batch {
        QStringList paths;
        std::vector<std::uint32_t> flags;
        double at;
    };
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<Batch> batches;

    DirectoryWatcher::Handler handler(WorkQueue& queue)
    {
        return [this, &queue](const QStringList& paths, const std::vector<std::uint32_t>& flags) {
            std::lock_guard lock(mutex);
            batches.push_back({paths, flags, queue.now()});
            changed.notify_all();
        };
    }
    // The flags of a path over every batch so far; 0 when it was never reported.
    std::uint32_t flagsOf(const QString& path) const
    {
        std::lock_guard lock(mutex);
        return flagsLocked(path);
    }
    std::uint32_t flagsLocked(const QString& path) const
    {
        std::uint32_t all = 0;
        for (const Batch& batch : batches)
            for (qsizetype i = 0; i < batch.paths.size(); ++i)
                if (batch.paths[i] == path) all |= batch.flags[static_cast<std::size_t>(i)];
        return all;
    }
    bool anyPath(const std::function<bool(const QString&)>& test) const
    {
        std::lock_guard lock(mutex);
        for (const Batch& batch : batches)
            for (const QString& path : batch.paths)
                if (test(path)) return true;
        return false;
    }
    bool waitUntil(const std::function<bool()>& done, double seconds = 10.0)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::duration<double>(seconds), done);
    }
    // Waits until the path was reported with all of `flags`.
    bool waitFor(const QString& path, std::uint32_t flags = 0, double seconds = 10.0)
    {
        return waitUntil(
            [&] {
                const std::uint32_t seen = flagsLocked(path);
                return seen != 0 && (seen & flags) == flags;
            },
            seconds);
    }
    std::size_t count() const
    {
        std::lock_guard lock(mutex);
        return batches.size();
    }
    Batch batch(std::size_t i) const
    {
        std::lock_guard lock(mutex);
        return batches.at(i);
    }
};

void makeFolder(const QString& path)
{
    QVERIFY(QDir().mkpath(path));
}

void touch(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
}

// Waits on the queue's own clock: anything it had due before runs first.
void waitOnQueue(WorkQueue& queue, double seconds)
{
    std::promise<void> passed;
    queue.after(seconds, [&] { passed.set_value(); });
    passed.get_future().wait();
}

// Makes a watcher of one folder that delivers into `seen`, and starts it.
std::unique_ptr<DirectoryWatcher> startWatcher(const QString& path, WorkQueue& queue,
                                               DirectoryWatcherRecorder& seen, double latency, bool noDefer,
                                               DirectoryWatcher::Options options = {})
{
    auto watcher = std::make_unique<DirectoryWatcher>(QStringList{path}, latency, noDefer, &queue,
                                                      seen.handler(queue), std::move(options));
    watcher->start();
    return watcher;
}

QString canonical(const QTemporaryDir& dir)
{
    return VirekoPaths::canonicalPath(dir.path());
}

}  // namespace

class DirectoryWatcherTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mustRescan_data()
    {
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<bool>("rescan");
        QTest::newRow("scan sub-folders") << quint32(Flag::mustScanSubDirs) << true;
        QTest::newRow("user dropped") << quint32(Flag::userDropped | Flag::itemIsFile) << true;
        QTest::newRow("kernel dropped") << quint32(Flag::kernelDropped) << true;
        QTest::newRow("unmount") << quint32(Flag::unmount | Flag::mustScanSubDirs | Flag::rootChanged)
                                 << true;
        QTest::newRow("created") << quint32(Flag::itemCreated | Flag::itemIsFile) << false;
        QTest::newRow("modified") << quint32(Flag::itemModified | Flag::itemIsFile) << false;
        QTest::newRow("renamed") << quint32(Flag::itemRenamed | Flag::itemIsDir) << false;
        QTest::newRow("removed") << quint32(Flag::itemRemoved | Flag::itemInodeMetaMod) << false;
        QTest::newRow("root appeared")
            << quint32(Flag::itemCreated | Flag::itemIsDir | Flag::rootChanged) << false;
    }
    void mustRescan()
    {
        QFETCH(quint32, flags);
        QFETCH(bool, rescan);
        QCOMPARE(DirectoryWatcher::mustRescan(flags), rescan);
    }

    // Folders made in quick succession after start: their files are reported even when they were written
    // before the folder's own watch existed; paths come in canonical form (here through a linked root).
    void reportsFilesDeepInNewFolders()
    {
        QTemporaryDir tmp;
        const QString real = canonical(tmp) + "/real";
        makeFolder(real);
        QVERIFY(QFile::link(real, tmp.path() + "/link"));
        ThreadQueue queue("test-watcher");
        DirectoryWatcherRecorder seen;
        const auto watcher = startWatcher(tmp.path() + "/link", queue, seen, 0.05, true);
        QCOMPARE(watcher->watchCount(), std::size_t(1));

        for (int i = 0; i < 20; ++i) {
            const QString deep = QString("%1/a%2/b/c/d").arg(real).arg(i);
            makeFolder(deep);
            touch(deep + "/f.txt");
        }
        for (int i = 0; i < 20; ++i) {
            const QString deep = QString("%1/a%2/b/c/d").arg(real).arg(i);
            QVERIFY2(seen.waitFor(deep + "/f.txt", Flag::itemCreated | Flag::itemIsFile), qPrintable(deep));
            QVERIFY(seen.flagsOf(deep) & Flag::itemIsDir);
        }
        QCOMPARE(watcher->watchCount(), std::size_t(1 + 20 * 4));
        QVERIFY(!seen.anyPath([](const QString& p) { return p.contains("/link"); }));

        // Later changes in those folders arrive as ordinary events.
        const QString later = real + "/a3/b/c/d/g.txt";
        test::writeFile(later, "x");
        QVERIFY(seen.waitFor(later, Flag::itemModified));
    }

    // A root that does not exist yet is watched for; once it appears (here moved into place, full), it is
    // reported with what it holds. When it goes away it asks for a rescan, and it is watched for again.
    void missingRootIsReportedWhenItAppears()
    {
        QTemporaryDir tmp;
        const QString base = canonical(tmp);
        const QString root = base + "/x/y/root";
        ThreadQueue queue("test-watcher");
        DirectoryWatcherRecorder seen;
        const auto watcher = startWatcher(root, queue, seen, 0.05, true);
        QCOMPARE(watcher->watchCount(), std::size_t(1));  // the folder above it

        test::writeFile(base + "/stage/f1.png", "1");
        test::writeFile(base + "/stage/sub/f2.png", "2");
        test::writeFile(base + "/stage/.hidden/f3.png", "3");
        makeFolder(base + "/x");
        makeFolder(base + "/x/y");
        QVERIFY(QFile::rename(base + "/stage", root));

        QVERIFY(seen.waitFor(root + "/sub/f2.png", Flag::itemCreated | Flag::itemIsFile));
        QVERIFY(seen.flagsOf(root) & Flag::itemCreated);
        QVERIFY(seen.flagsOf(root) & Flag::itemIsDir);
        QVERIFY(seen.flagsOf(root + "/f1.png") & Flag::itemCreated);
        QVERIFY(seen.flagsOf(root + "/sub") & Flag::itemIsDir);
        QVERIFY(!DirectoryWatcher::mustRescan(seen.flagsOf(root)));
        QCOMPARE(watcher->watchCount(), std::size_t(2));  // root and sub; hidden folders are not watched
        QCOMPARE(seen.flagsOf(root + "/.hidden/f3.png"), 0u);

        test::writeFile(root + "/sub/f4.png", "4");
        QVERIFY(seen.waitFor(root + "/sub/f4.png"));

        QVERIFY(QDir(root).removeRecursively());
        QVERIFY(seen.waitUntil([&] { return DirectoryWatcher::mustRescan(seen.flagsLocked(root)); }));
        QVERIFY(seen.flagsOf(root) & Flag::itemRemoved);
        QTRY_COMPARE_WITH_TIMEOUT(watcher->watchCount(), std::size_t(1), 10000);

        const std::size_t before = seen.count();
        test::writeFile(base + "/again/new.png", "5");
        QVERIFY(QFile::rename(base + "/again", root));
        QVERIFY(seen.waitUntil([&] {
            for (std::size_t i = before; i < seen.batches.size(); ++i)
                if (seen.batches[i].paths.contains(root + "/new.png")) return true;
            return false;
        }));
    }

    // A kernel queue overflow, made for real by holding the queue while more events pile up than the
    // kernel keeps: the root asks for a rescan, and folders whose events were lost are watched again.
    void overflowAsksForRescanAndRecovers()
    {
        QFile limitFile("/proc/sys/fs/inotify/max_queued_events");
        if (!limitFile.open(QIODevice::ReadOnly)) QSKIP("no inotify limits to read");
        const int limit = limitFile.readAll().trimmed().toInt();
        if (limit <= 0 || limit > 100000) QSKIP("the kernel keeps too many events to overflow quickly");

        QTemporaryDir tmp;
        const QString root = canonical(tmp);
        makeFolder(root + "/many");
        ThreadQueue queue("test-watcher");
        DirectoryWatcherRecorder seen;
        const auto watcher = startWatcher(root, queue, seen, 0.05, true);

        std::promise<void> release;
        std::promise<void> held;
        queue.post([&] {
            held.set_value();
            release.get_future().wait();
        });
        held.get_future().wait();
        for (int i = 0; i < limit + 500; ++i)
            touch(QString("%1/many/%2").arg(root).arg(i));
        makeFolder(root + "/late/inner");
        release.set_value();

        QVERIFY(seen.waitUntil([&] { return (seen.flagsLocked(root) & Flag::kernelDropped) != 0; }));
        QVERIFY(DirectoryWatcher::mustRescan(seen.flagsOf(root)));
        test::writeFile(root + "/late/inner/new.txt", "x");
        QVERIFY(seen.waitFor(root + "/late/inner/new.txt"));
        QCOMPARE(watcher->watchCount(), std::size_t(4));
    }

    // A watch refused for want of watches asks for a rescan of its root; the watcher tries again by itself
    // and asks once more when it has caught up.
    void watchLimitAsksForRescanAndRecovers()
    {
        QTemporaryDir tmp;
        const QString root = canonical(tmp);
        makeFolder(root + "/limited/deep");
        std::atomic<bool> refusing{true};
        DirectoryWatcher::Options options;
        options.retryDelay = 0.05;
        options.addWatch = [&](int fd, const char* path, std::uint32_t mask) {
            if (refusing && std::string_view(path).find("/limited") != std::string_view::npos) {
                errno = ENOSPC;
                return -1;
            }
            return inotify_add_watch(fd, path, mask);
        };
        ThreadQueue queue("test-watcher");
        DirectoryWatcherRecorder seen;
        const auto watcher = startWatcher(root, queue, seen, 0.05, true, options);
        QCOMPARE(watcher->watchCount(), std::size_t(1));
        QVERIFY(seen.waitUntil([&] { return (seen.flagsLocked(root) & Flag::userDropped) != 0; }));
        QVERIFY(DirectoryWatcher::mustRescan(seen.flagsOf(root)));
        const std::size_t reported = seen.count();

        refusing = false;
        QVERIFY(seen.waitUntil([&] {
            for (std::size_t i = reported; i < seen.batches.size(); ++i)
                if (seen.batches[i].paths.contains(root)) return true;
            return false;
        }));
        QCOMPARE(watcher->watchCount(), std::size_t(3));
        test::writeFile(root + "/limited/deep/f.txt", "x");
        QVERIFY(seen.waitFor(root + "/limited/deep/f.txt"));
    }

    // A synthetic overflow and an unmount of the root, on virtual time: rescans asked for, watching goes on.
    void droppedEventsOnTheRootAskForRescan_data()
    {
        QTest::addColumn<QList<quint32>>("masks");
        QTest::addColumn<quint32>("expected");
        QTest::newRow("overflow") << QList<quint32>{IN_Q_OVERFLOW} << quint32(Flag::kernelDropped);
        QTest::newRow("unmount") << QList<quint32>{IN_UNMOUNT, IN_IGNORED}
                                 << quint32(Flag::unmount | Flag::rootChanged);
        QTest::newRow("watch dropped") << QList<quint32>{IN_IGNORED} << quint32(Flag::rootChanged);
    }
    void droppedEventsOnTheRootAskForRescan()
    {
        QFETCH(QList<quint32>, masks);
        QFETCH(quint32, expected);
        QTemporaryDir tmp;
        const QString root = canonical(tmp);
        makeFolder(root + "/a");
        VirtualQueue queue;
        DirectoryWatcherRecorder seen;
        const auto watcher = startWatcher(root, queue, seen, 0.25, true);
        QCOMPARE(watcher->watchCount(), std::size_t(2));
        for (const quint32 mask : masks)
            watcher->simulateForTest(0, mask);
        queue.advance(1.0);
        const std::uint32_t flags = seen.flagsOf(root);
        QVERIFY(DirectoryWatcher::mustRescan(flags));
        QCOMPARE(flags & expected, expected);
        QVERIFY(!(flags & Flag::itemCreated));  // no report of the whole tree: the rescan covers it
        QCOMPARE(watcher->watchCount(), std::size_t(2));
        test::writeFile(root + "/a/after.txt", "x");
        queue.advance(1.0);
        QVERIFY(seen.flagsOf(root + "/a/after.txt") & Flag::itemCreated);
    }

    // A root missing several levels deep costs one watch on the nearest folder that exists and no timer:
    // nothing wakes until that folder changes.
    void missingRootIsWatchedWithoutPolling()
    {
        QTemporaryDir tmp;
        const QString root = canonical(tmp) + "/gone/deeper/root";
        VirtualQueue queue;
        DirectoryWatcherRecorder seen;
        const auto watcher = startWatcher(root, queue, seen, 0.25, true);
        queue.advance(3600.0);
        QCOMPARE(watcher->watchCount(), std::size_t(1));
        QCOMPARE(queue.pendingTimers(), std::size_t(0));
        QCOMPARE(seen.count(), std::size_t(0));
    }

    // No-defer on virtual time: the first event of a quiet period goes at once, what follows inside the
    // latency comes in one batch when it ends.
    void noDeferDeliversTheFirstEventAtOnce()
    {
        QTemporaryDir tmp;
        const QString root = canonical(tmp);
        VirtualQueue queue;
        DirectoryWatcherRecorder seen;
        const auto watcher = startWatcher(root, queue, seen, 0.25, true);
        const double start = queue.now();
        touch(root + "/first");
        queue.runUntilIdle();
        QCOMPARE(seen.count(), std::size_t(1));
        QCOMPARE(seen.batch(0).at, start);
        for (int i = 0; i < 100; ++i)
            touch(QString("%1/burst-%2").arg(root).arg(i));
        queue.advance(0.24);
        QCOMPARE(seen.count(), std::size_t(1));
        queue.advance(0.02);
        QCOMPARE(seen.count(), std::size_t(2));
        QCOMPARE(seen.batches[1].paths.size(), 100);
        QCOMPARE(seen.batches[1].at, start + 0.25);
        // Repeated events of one file within a batch arrive once, their flags merged.
        QCOMPARE(seen.batches[1].flags[0] & (Flag::itemCreated | Flag::itemModified),
                 Flag::itemCreated | Flag::itemModified);

        queue.advance(1.0);
        touch(root + "/after-quiet");
        queue.runUntilIdle();
        QCOMPARE(seen.count(), std::size_t(3));
    }

    // Without no-defer everything waits out the latency from the first event: one burst, one batch.
    void latencyBatchesABurst()
    {
        QTemporaryDir tmp;
        const QString root = canonical(tmp);
        VirtualQueue queue;
        DirectoryWatcherRecorder seen;
        const auto watcher = startWatcher(root, queue, seen, 1.0, false);
        const double start = queue.now();
        touch(root + "/one");
        queue.advance(0.5);
        touch(root + "/two");
        queue.advance(0.49);
        QCOMPARE(seen.count(), std::size_t(0));
        queue.advance(0.02);
        QCOMPARE(seen.count(), std::size_t(1));
        QCOMPARE(seen.batches[0].paths, (QStringList{root + "/one", root + "/two"}));
        QCOMPARE(seen.batches[0].at, start + 1.0);
    }

    // The same on a real thread: the first event arrives within milliseconds, a burst of 100 files inside
    // the latency in one or two batches.
    void noDeferOnARealThread()
    {
        QTemporaryDir tmp;
        const QString root = canonical(tmp);
        ThreadQueue queue("test-watcher");
        DirectoryWatcherRecorder seen;
        const auto watcher = startWatcher(root, queue, seen, 0.5, true);
        const double wrote = queue.now();
        touch(root + "/first");
        QVERIFY(seen.waitFor(root + "/first"));
        const double delay = seen.batch(0).at - wrote;
        QVERIFY2(delay < 0.25, qPrintable(QString::number(delay)));

        waitOnQueue(queue, 1.2);  // a quiet period
        const std::size_t before = seen.count();
        for (int i = 0; i < 100; ++i)
            touch(QString("%1/burst-%2").arg(root).arg(i));
        QVERIFY(seen.waitUntil([&] {
            for (int i = 0; i < 100; ++i)
                if (!seen.flagsLocked(QString("%1/burst-%2").arg(root).arg(i))) return false;
            return true;
        }));
        const std::size_t batches = seen.count() - before;
        QVERIFY2(batches >= 1 && batches <= 2, qPrintable(QString::number(batches)));
    }

    // Scopes keep the watches to what readers use: a scratchpad full of folders costs nothing below it.
    void scratchRootWatchesOnlyDownToScratchpads()
    {
        QTemporaryDir tmp;
        const QString root = canonical(tmp);
        const QString pad = root + "/slug/session/scratchpad";
        for (int i = 0; i < 50; ++i)
            for (int j = 0; j < 100; ++j)
                QVERIFY(QDir().mkpath(QString("%1/venv/p%2/m%3").arg(pad).arg(i).arg(j)));  // 5,051 folders
        makeFolder(root + "/slug/session/tools/cache");
        makeFolder(root + "/.cache/a/b");
        ThreadQueue queue("test-watcher");
        DirectoryWatcherRecorder seen;
        const auto watcher =
            startWatcher(root, queue, seen, 0.05, true, {.scope = DirectoryWatcher::Scope::scratchRoot()});
        QCOMPARE(watcher->watchCount(), std::size_t(4));

        // A new session's scratchpad is watched, its files reported; folders inside it are not watched.
        const QString pad2 = root + "/slug/session2/scratchpad";
        test::writeFile(pad2 + "/image.png", "png");
        QVERIFY(seen.waitFor(pad2 + "/image.png", Flag::itemCreated | Flag::itemIsFile));
        makeFolder(pad2 + "/build/out");
        QVERIFY(seen.waitFor(pad2 + "/build", Flag::itemIsDir));
        test::writeFile(pad + "/venv/p1/m1/x.png", "x");
        test::writeFile(pad + "/shot.png", "y");
        QVERIFY(seen.waitFor(pad + "/shot.png"));
        QCOMPARE(watcher->watchCount(), std::size_t(6));
        QVERIFY(
            !seen.anyPath([](const QString& p) { return p.contains("/venv/") || p.contains("/build/"); }));
    }

    void projectsRootWatchesDownToSubagents()
    {
        QTemporaryDir tmp;
        const QString root = canonical(tmp);
        test::writeFile(root + "/slug/session.jsonl", "{}\n");
        makeFolder(root + "/slug/session/subagents");
        makeFolder(root + "/slug/session/tool-results/x");
        VirtualQueue queue;
        DirectoryWatcherRecorder seen;
        const auto watcher =
            startWatcher(root, queue, seen, 0.25, true, {.scope = DirectoryWatcher::Scope::projectsRoot()});
        QCOMPARE(watcher->watchCount(), std::size_t(4));
        test::writeFile(root + "/slug/session/subagents/agent-1.jsonl", "{}\n");
        queue.advance(1.0);
        QVERIFY(seen.flagsOf(root + "/slug/session/subagents/agent-1.jsonl") & Flag::itemCreated);
    }

    // The shared temporary folder: one level deep, and inside the browser's screenshot folders only.
    void screenshotRootWatchesOnlyScreenshotFolders()
    {
        QTemporaryDir tmp;
        const QString root = canonical(tmp);
        makeFolder(root + "/claude-chrome-screenshots-1");
        makeFolder(root + "/other/sub");
        makeFolder(root + "/claude-1000/slug/session/scratchpad");
        ThreadQueue queue("test-watcher");
        DirectoryWatcherRecorder seen;
        const auto watcher = startWatcher(root, queue, seen, 0.05, false,
                                          {.scope = DirectoryWatcher::Scope::screenshotRoot()});
        QCOMPARE(watcher->watchCount(), std::size_t(2));

        test::writeFile(root + "/other/sub/screenshot-1.jpg", "no");
        test::writeFile(root + "/loose.txt", "no");
        test::writeFile(root + "/claude-1000/slug/session/scratchpad/a.png", "no");
        test::writeFile(root + "/claude-chrome-screenshots-1/screenshot-1.jpg", "yes");
        QVERIFY(seen.waitFor(root + "/claude-chrome-screenshots-1/screenshot-1.jpg"));
        test::writeFile(root + "/claude-chrome-screenshots-2/screenshot-2.jpg", "yes");
        QVERIFY(seen.waitFor(root + "/claude-chrome-screenshots-2/screenshot-2.jpg", Flag::itemCreated));
        QVERIFY(seen.flagsOf(root + "/claude-chrome-screenshots-2") & Flag::itemIsDir);
        QCOMPARE(watcher->watchCount(), std::size_t(3));
        QVERIFY(!seen.anyPath([](const QString& p) {
            return p.contains("/other") || p.contains("loose") || p.contains("claude-1000");
        }));
    }

    // Anyone may make folders in the shared temporary folder: only this user's private ones cost watches.
    void screenshotRootWatchesOnlyPrivateFolders()
    {
        QTemporaryDir tmp;
        const QString root = canonical(tmp);
        // Each folder is made with its mode at once (no umask), so that the watcher never sees it in between.
        const auto folder = [&](const QString& name, mode_t mode) -> QString {
            const QString path = root + u"/claude-chrome-screenshots-"_s + name;
            const mode_t mask = ::umask(0);
            const int made = ::mkdir(QFile::encodeName(path).constData(), mode);
            ::umask(mask);
            return made == 0 ? path : QString();
        };
        folder(u"mine"_s, 0700);
        folder(u"open"_s, 0777);
        folder(u"group"_s, 0770);
        QCOMPARE(::symlink(QFile::encodeName(root + u"/claude-chrome-screenshots-mine"_s).constData(),
                           QFile::encodeName(root + u"/claude-chrome-screenshots-link"_s).constData()),
                 0);
        if (::geteuid() == 0)
            QCOMPARE(::chown(QFile::encodeName(folder(u"theirs"_s, 0700)).constData(), 65534, 65534), 0);
        ThreadQueue queue("test-watcher");
        DirectoryWatcherRecorder seen;
        const auto watcher = startWatcher(root, queue, seen, 0.05, false,
                                          {.scope = DirectoryWatcher::Scope::screenshotRoot()});
        QCOMPARE(watcher->watchCount(), std::size_t(2));

        // One made open later costs nothing until its owner closes it.
        const QString late = folder(u"late"_s, 0777);
        QVERIFY(seen.waitFor(late, Flag::itemIsDir));
        QCOMPARE(watcher->watchCount(), std::size_t(2));
        QCOMPARE(::chmod(QFile::encodeName(late).constData(), 0700), 0);
        test::writeFile(late + u"/screenshot-3.jpg"_s, "yes");
        QVERIFY(seen.waitFor(late + u"/screenshot-3.jpg"_s));
        QCOMPARE(watcher->watchCount(), std::size_t(3));
    }

    // Folders moved away or removed drop their watches; a folder moved in is watched under its new path.
    void movedAndRemovedFoldersDropTheirWatches()
    {
        QTemporaryDir tmp;
        const QString base = canonical(tmp);
        const QString root = base + "/root";
        makeFolder(root + "/a/b");
        makeFolder(base + "/outside");
        ThreadQueue queue("test-watcher");
        DirectoryWatcherRecorder seen;
        const auto watcher = startWatcher(root, queue, seen, 0.02, true);
        QCOMPARE(watcher->watchCount(), std::size_t(3));

        QVERIFY(QFile::rename(root + "/a", base + "/outside/a"));
        QVERIFY(seen.waitFor(root + "/a", Flag::itemRenamed | Flag::itemIsDir));
        QCOMPARE(watcher->watchCount(), std::size_t(1));
        test::writeFile(base + "/outside/a/b/gone.txt", "x");
        test::writeFile(root + "/sentinel", "x");
        QVERIFY(seen.waitFor(root + "/sentinel"));
        QVERIFY(!seen.anyPath([](const QString& p) { return p.contains("gone.txt"); }));

        QVERIFY(QFile::rename(base + "/outside/a", root + "/c"));
        QVERIFY(seen.waitFor(root + "/c/b/gone.txt"));  // moved in whole: its contents are reported
        QCOMPARE(watcher->watchCount(), std::size_t(3));
        test::writeFile(root + "/c/b/here.txt", "x");
        QVERIFY(seen.waitFor(root + "/c/b/here.txt"));

        QVERIFY(QDir(root + "/c").removeRecursively());
        QVERIFY(seen.waitFor(root + "/c", Flag::itemRemoved));
        QTRY_COMPARE_WITH_TIMEOUT(watcher->watchCount(), std::size_t(1), 10000);
    }

    void startsOnceAndNeverAfterStop()
    {
        QTemporaryDir tmp;
        const QString root = canonical(tmp);
        makeFolder(root + "/a");
        VirtualQueue queue;
        DirectoryWatcherRecorder seen;
        const auto watcher = startWatcher(root, queue, seen, 0.25, true);
        watcher->start();  // a second start does nothing
        QCOMPARE(watcher->watchCount(), std::size_t(2));
        touch(root + "/a/f");
        queue.advance(1.0);
        QCOMPARE(seen.count(), std::size_t(1));

        DirectoryWatcher early({root}, 0.25, true, &queue, seen.handler(queue));
        early.stop();
        early.start();
        QCOMPARE(early.watchCount(), std::size_t(0));
        touch(root + "/a/g");
        queue.advance(1.0);
        QCOMPARE(seen.count(), std::size_t(2));  // the first watcher's only
    }

    // stop() inside the handler returns, and nothing is delivered afterwards.
    void stopInsideTheHandler()
    {
        QTemporaryDir tmp;
        const QString root = canonical(tmp);
        ThreadQueue queue("test-watcher");
        std::atomic<int> deliveries{0};
        std::unique_ptr<DirectoryWatcher> watcher;
        watcher =
            std::make_unique<DirectoryWatcher>(QStringList{root}, 0.05, true, &queue,
                                               [&](const QStringList&, const std::vector<std::uint32_t>&) {
                                                   ++deliveries;
                                                   watcher->stop();
                                               });
        watcher->start();
        touch(root + "/one");
        QTRY_COMPARE_WITH_TIMEOUT(deliveries.load(), 1, 10000);
        queue.sync([] {});
        QCOMPARE(watcher->watchCount(), std::size_t(0));
        for (int i = 0; i < 10; ++i)
            touch(QString("%1/more-%2").arg(root).arg(i));
        waitOnQueue(queue, 0.3);
        QCOMPARE(deliveries.load(), 1);
    }

    // stop() and destruction from another thread while deliveries are running.
    void stopFromAnotherThreadWhileBusy()
    {
        QTemporaryDir tmp;
        const QString root = canonical(tmp);
        ThreadQueue queue("test-watcher");
        std::atomic<bool> writing{true};
        std::thread writer([&] {
            for (int i = 0; writing; ++i) {
                touch(QString("%1/f%2").arg(root).arg(i % 50));
                if (i % 50 == 49) std::this_thread::yield();
            }
        });
        for (int round = 0; round < 20; ++round) {
            std::atomic<int> deliveries{0};
            auto watcher = std::make_unique<DirectoryWatcher>(
                QStringList{root}, 0.001, round % 2 == 0, &queue,
                [&](const QStringList&, const std::vector<std::uint32_t>&) { ++deliveries; });
            watcher->start();
            QTRY_VERIFY_WITH_TIMEOUT(deliveries.load() > 0, 10000);
            if (round % 4 == 0) {
                watcher.reset();  // destruction stops it too
                queue.sync([] {});
                continue;
            }
            watcher->stop();
            queue.sync([] {});  // a delivery that was under way has returned
            const int stopped = deliveries.load();
            waitOnQueue(queue, 0.02);
            QCOMPARE(deliveries.load(), stopped);
        }
        writing = false;
        writer.join();
    }

    // Without a queue of its own choosing the watcher makes one, and may be dropped by its own handler there.
    void ownQueueAndDroppedInsideTheHandler()
    {
        QTemporaryDir tmp;
        const QString root = canonical(tmp);
        std::atomic<int> deliveries{0};
        std::atomic<bool> dropped{false};
        std::unique_ptr<DirectoryWatcher> watcher;
        watcher =
            std::make_unique<DirectoryWatcher>(QStringList{root}, 0.05, true, nullptr,
                                               [&](const QStringList&, const std::vector<std::uint32_t>&) {
                                                   ++deliveries;
                                                   watcher.reset();
                                                   dropped = true;
                                               });
        watcher->start();
        touch(root + "/one");
        QTRY_VERIFY_WITH_TIMEOUT(dropped.load(), 10000);
        QCOMPARE(deliveries.load(), 1);
    }
};

VIREKO_TEST(DirectoryWatcherTest)
#include "DirectoryWatcherTest.moc"
