// Files read ahead of their ingest: what each one holds, in the asked order, within the read-ahead, and no
// temporary left behind by a copy that was never used.
#include "core/engine/FilePrefetch.h"
#include "core/model/Hex.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;
using namespace vireko::test;
using namespace Qt::StringLiterals;

namespace {

QStringList temporaries(const QString& folder)
{
    return QDir(folder).entryList({u".vireko-tmp-*"_s}, QDir::Files | QDir::Hidden);
}

}  // namespace

class FilePrefetchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A read-ahead of a few bytes makes the threads wait for the taker at almost every file.
    void eachFileAsItStands_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<qint64>("readAhead");
        QTest::newRow("four threads, far ahead") << 4 << FilePrefetch::defaultReadAhead;
        QTest::newRow("four threads, hardly ahead") << 4 << qint64(16);
        QTest::newRow("one thread") << 1 << qint64(16);
    }
    void eachFileAsItStands()
    {
        QFETCH(int, threads);
        QFETCH(qint64, readAhead);
        QTemporaryDir dir;
        QTemporaryDir copies;
        struct Case {
            QString name;
            QByteArray bytes;  // empty: no regular file there
            bool probe;
            std::optional<ImageProbe::PixelSize> image;
        };
        std::vector<Case> cases;
        for (int i = 0; i < 24; ++i) {
            switch (i % 6) {
            case 0: cases.push_back({u"plot%1.png"_s.arg(i), makePng(20 + i, 10, unsigned(i)), true, {{20 + i, 10}}}); break;
            case 1: cases.push_back({u"notes%1.txt"_s.arg(i), "text " + QByteArray::number(i), false, {}}); break;
            case 2: cases.push_back({u"fake%1.png"_s.arg(i), "no image " + QByteArray::number(i), true, {}}); break;
            case 3: cases.push_back({u"missing%1.png"_s.arg(i), {}, true, {}}); break;
            case 4: cases.push_back({u"folder%1.png"_s.arg(i), {}, true, {}}); break;
            case 5: cases.push_back({u"empty%1.txt"_s.arg(i), {}, false, {}}); break;
            }
        }
        std::vector<FilePrefetch::Request> requests;
        for (const Case& c : cases) {
            const QString path = dir.filePath(c.name);
            if (!c.bytes.isEmpty()) writeFile(path, c.bytes);
            if (c.name.startsWith(u"folder"_s)) QVERIFY(QDir().mkpath(path));
            if (c.name.startsWith(u"empty"_s)) makeFifo(path);  // a pipe under a file's name
            requests.push_back({path, c.probe});
        }
        FilePrefetch ahead(requests, threads, copies.path(), readAhead);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            std::optional<PreparedFile> file = ahead.take(i);
            QCOMPARE(file.has_value(), !c.bytes.isEmpty());
            if (!file) continue;
            QCOMPARE(file->content.bytes(), c.bytes);
            QCOMPARE(file->size, c.bytes.size());
            QCOMPARE(file->probed, c.probe);
            QCOMPARE(file->image.has_value(), c.image.has_value());
            if (c.image) QCOMPARE(ImageProbe::pixelSize(*file->image), *c.image);
            auto staged = file->content.stage(copies.path(), nullptr);
            QVERIFY(staged);
            QCOMPARE(staged->key, Hex::sha256(c.bytes));
            // The copy made ahead holds the bytes and becomes the named file.
            QVERIFY(staged->copy);
            const QString named = copies.filePath(u"copy%1"_s.arg(i));
            QVERIFY(staged->copy->commit(named, Durability::cacheOnly, nullptr));
            QCOMPARE(readFile(named), c.bytes);
        }
        QVERIFY(temporaries(copies.path()).isEmpty());
    }

    // Once what was read fills the read-ahead, the threads wait for the taker: files far behind the one
    // taken are read only when their turn comes, as they are then.
    void readsNoFurtherThanItsBound()
    {
        QTemporaryDir dir;
        std::vector<FilePrefetch::Request> requests;
        for (int i = 0; i < 40; ++i) {
            const QString path = dir.filePath(u"f%1.txt"_s.arg(i));
            writeFile(path, QByteArray(100, char('a' + i % 26)));
            requests.push_back({path, false});
        }
        FilePrefetch ahead(requests, 2, {}, 1);
        QVERIFY(ahead.take(0));
        for (int i = 30; i < 40; ++i)
            QVERIFY(QFile::remove(requests[std::size_t(i)].path));
        for (std::size_t i = 1; i < 40; ++i)
            QCOMPARE(ahead.take(i).has_value(), i < 30);
    }

    // Files passed over, and files read but never taken, leave nothing in the copies' folder.
    void copiesNotTakenAreRemoved()
    {
        QTemporaryDir dir;
        QTemporaryDir copies;
        std::vector<FilePrefetch::Request> requests;
        for (int i = 0; i < 12; ++i) {
            const QString path = dir.filePath(u"f%1.png"_s.arg(i));
            writeFile(path, makePng(8, 8, unsigned(i)));
            requests.push_back({path, true});
        }
        {
            FilePrefetch ahead(requests, 3, copies.path());
            QVERIFY(ahead.take(0));
            QVERIFY(ahead.take(5));  // 1 to 4 are dropped
            QVERIFY(!ahead.take(3)); // behind the taker
        }
        QVERIFY(temporaries(copies.path()).isEmpty());
    }

    void withoutThreadsNothingIsRead()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(u"a.txt"_s), "a");
        FilePrefetch ahead({{dir.filePath(u"a.txt"_s), false}}, 0);
        QVERIFY(!ahead.take(0));
    }
};

VIREKO_TEST(FilePrefetchTest)
#include "FilePrefetchTest.moc"
