// Items found while the store's disk is full: kept waiting, not lost; tried again on a back-off and soon
// after another copy succeeds; told in the snapshots until they are stored. The store sits on a small
// tmpfs of its own, which needs the right to mount one (as CI has); without it the test is skipped.
#include "core/engine/Engine.h"
#include "core/model/Log.h"
#include "tests/core/capture/EngineHarness.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QtTest>

using namespace vireko;
using namespace vireko::test;
using namespace Qt::StringLiterals;

namespace {

// A tmpfs of `size` over an empty folder, for as long as it lives.
struct SmallDisk {
    QByteArray path;
    bool mounted = false;
    SmallDisk(const QString& folder, const char* size) : path(QFile::encodeName(folder))
    {
        const QByteArray options = QByteArray("size=") + size;
        mounted = ::mount("tmpfs", path.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (mounted) ::umount2(path.constData(), MNT_DETACH);
    }
};

// Fills the file system at `folder` to the last byte with one file, which goes when it is removed.
struct Filler {
    QString path;
    explicit Filler(const QString& folder) : path(folder + u"/filler"_s)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        const QByteArray chunk(4096, 'f');
        while (fd >= 0 && ::write(fd, chunk.constData(), size_t(chunk.size())) > 0) {
        }
        // The last part-page too.
        while (fd >= 0 && ::write(fd, chunk.constData(), 1) > 0) {
        }
        if (fd >= 0) ::close(fd);
    }
    void remove() { QFile::remove(path); }
};

}  // namespace

class EngineDiskFullTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void itemsWaitForRoomAndAreNotLost()
    {
        AgentHome home;
        SmallDisk disk(home.support, "4m");
        if (!disk.mounted) QSKIP("mounting a tmpfs needs CAP_SYS_ADMIN");
        IngestLog log;
        StartedEngine started(home.config());
        auto& [out, queue, engine] = started;
        Filler filler(home.support);

        const QString pad = home.scratchpad(u"-work-app"_s, u"df"_s);
        QStringList paths;
        for (int i = 0; i < 3; ++i) {
            paths.append(pad + u"/full-%1.png"_s.arg(i));
            writeFile(paths.last(), makePng(64, 64, 70 + unsigned(i)));
            setModified(paths.last(), Date::now() - 60);
        }
        engine->deliverEvents(home.scratch, paths, {0x100, 0x100, 0x100});
        queue->runUntilIdle();
        queue->advance(0.5);
        const auto latest = [&] { return out.latest().value_or(Snapshot{}); };
        QCOMPARE(latest().items.size(), 0);
        QCOMPARE(latest().notStored, 3);
        QCOMPARE(log.count(u"skipped"_s), 3);

        // Tried again after 5 s, then after 10 s, never in between.
        queue->advance(4.0);
        QCOMPARE(log.count(u"skipped"_s), 3);
        queue->advance(1.0);
        QCOMPARE(log.count(u"skipped"_s), 6);
        queue->advance(9.0);
        QCOMPARE(log.count(u"skipped"_s), 6);
        queue->advance(1.0);
        QCOMPARE(log.count(u"skipped"_s), 9);
        // The waits grow to 30 s and stay there.
        queue->advance(20.0);
        QCOMPARE(log.count(u"skipped"_s), 12);
        queue->advance(29.0);
        QCOMPARE(log.count(u"skipped"_s), 12);
        queue->advance(1.0);
        QCOMPARE(log.count(u"skipped"_s), 15);
        QCOMPARE(latest().notStored, 3);

        // Room comes back and a file elsewhere is copied: the waiting ones follow within the shortest
        // wait, not the 30 s one.
        filler.remove();
        const QString other = home.scratchpad(u"-work-app"_s, u"df2"_s) + u"/room-again.png"_s;
        writeFile(other, makePng(64, 64, 90));
        setModified(other, Date::now() - 60);
        engine->deliverEvents(home.scratch, {other}, {0x100});
        queue->runUntilIdle();
        queue->advance(0.5);
        QCOMPARE(latest().items.size(), 1);
        QCOMPARE(latest().notStored, 3);
        queue->advance(5.0);
        QCOMPARE(latest().items.size(), 4);
        QCOMPARE(latest().notStored, 0);
        QCOMPARE(log.count(u"skipped"_s), 15);
        // Nothing waits: no more tries.
        queue->advance(120.0);
        QCOMPARE(log.count(u"skipped"_s), 15);
        engine->stop();
        for (const ShelfItem& item : latest().items)
            QVERIFY(QFile::exists(item.fileURL->toLocalFile()));
    }
};

VIREKO_TEST(EngineDiskFullTest)
#include "EngineDiskFullTest.moc"
