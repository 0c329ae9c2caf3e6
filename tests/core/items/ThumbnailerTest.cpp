// The thumbnail loader's chain, its cache limits, shared loads and cancelled callers.
#include "core/items/Thumbnailer.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <mutex>

using namespace Qt::StringLiterals;

namespace vireko {
namespace {

// Runs the thumbnail loader against scripted providers, so the tests see which paths were decoded,
// handed to a program or written back, and in which order. A loader test sets up FakeProviders,
// builds a Thumbnailer on it, calls load, request or prefetch, then compares the recorded paths.
// The providers can be called on the loader's threads, so a mutex guards their records and
// semaphores hold a call at a chosen point. Tests wait with waitForDone or the QTRY macros before
// judging background work. The last test exercises ThumbnailCache alone, without a loader.
ImageProbe::Image picture(qint64 width, qint64 height)
{
    // Four bytes for each pixel, so a 10 by 10 picture carries 400 bytes. No check reads the bytes
    // themselves.
    return ImageProbe::Image{width, height, QByteArray(int(4 * width * height), '\x7f')};
}

// Files of known longer sides; every call is counted.
class FakeProviders : public ThumbnailProviders {
public:
    // Answers from the sides map alone and ignores the file's content. It scales down but never
    // up: a side of 2000 asked for at 451 gives 451 by 338, while a side of 360 asked for at 450
    // stays 360 by 270.
    std::optional<ImageProbe::Image> decode(const QString& path, qint64 maxPixel, qint64 minimumSide) override
    {
        // Waits before taking the mutex. Held during the wait, the mutex would stop provider calls
        // on the other threads too.
        if (path == blockedPath) gate.acquire();
        std::lock_guard lock(mutex);
        decodes.append(path);
        const auto found = sides.find(path);
        // A path fails when it has no known side or its file is gone, so a test needs both touch
        // and an entry in sides for a successful decode. The attempt is recorded before this, so
        // failed decodes count as well.
        if (found == sides.end() || !QFile::exists(path)) return std::nullopt;
        if (minimumSide > 0 && found->second < minimumSide) return std::nullopt;
        const qint64 side = std::min(found->second, maxPixel);
        return picture(side, side * 3 / 4);
    }
    // Stands in for a thumbnail program: a side of 224 gives a picture of 224 by 112. The call is
    // recorded even when externalWorks is false, which lets a test count failed attempts.
    std::optional<ImageProbe::Image> external(const QString& path, qint64 side) override
    {
        if (programsBlock) programGate.acquire();
        std::lock_guard lock(mutex);
        externals.append(path);
        // Runs after the call is recorded and before the picture is returned, as if something
        // happened while the program worked. The mutex is held and is not recursive, so the hook
        // must not call back into these providers.
        if (duringExternal) duringExternal();
        if (!externalWorks) return std::nullopt;
        return picture(side, side / 2);
    }
    // Creates a real file and records its longer side, so a later decode of the same path
    // succeeds. The folder has to exist already, because QFile does not create one; the attempt is
    // recorded even if opening fails.
    bool writeBack(const ImageProbe::Image& image, const QString& path) override
    {
        std::lock_guard lock(mutex);
        writes.append(path);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return false;
        file.write("jpeg");
        sides[path] = std::max(image.width, image.height);
        return true;
    }

    // A decode of this path waits for the gate, keeping the loader's thread busy.
    QString blockedPath;
    // Starts with no permits, so the blocked decode waits until the test calls release.
    QSemaphore gate;
    // Every thumbnail program waits for this gate, as a slow one would.
    bool programsBlock = false;
    // Needs one permit for each waiting program.
    QSemaphore programGate;
    std::mutex mutex;
    // Longer side by path, in pixels. A path without an entry cannot be decoded.
    std::map<QString, qint64> sides;
    bool externalWorks = true;
    std::function<void()> duringExternal;
    QStringList decodes, externals, writes;
};

}  // namespace

class ThumbnailerTest : public QObject {
    Q_OBJECT

    QString touch(const QString& name)
    {
        // The file holds a single byte, enough to exist; what a decode of it gives is set through
        // sides.
        const QString path = dir_->filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("x");
        return path;
    }

    // Without a file the URL stays unset, which makes a remote-only item. The id becomes part of
    // the cache key, so tests with several items must give each its own.
    ShelfItem item(ShelfItemKind kind, const std::optional<QString>& file, const QString& id = u"a1"_s)
    {
        ShelfItem made;
        made.id = id;
        made.kind = kind;
        if (file) made.fileURL = QUrl::fromLocalFile(*file);
        return made;
    }

    std::unique_ptr<QTemporaryDir> dir_;

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. Replacing the pointer
    // deletes the previous folder, so no file is carried over from one row to the next.
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }

    void keysAndCosts()
    {
        // The longer side of 112 counts twice: 2 * 112 = 224.
        QCOMPARE(Thumbnailer::pixels(Size{112, 84}), 224.0);
        QCOMPARE(Thumbnailer::key(u"a1"_s, 224.0), u"a1@224"_s);
        // The fraction is cut off, not rounded, so 224.0 and 224.9 share one cache entry.
        QCOMPARE(Thumbnailer::key(u"a1"_s, 224.9), u"a1@224"_s);
        QCOMPARE(Thumbnailer::key(u"a1"_s, 282), u"a1@282"_s);
        // A picture smaller than the request is charged for the full square, 4 * 224 * 224 =
        // 200704 bytes. The 300 by 200 one is charged its real 240000 bytes, as that is more.
        QCOMPARE(Thumbnailer::cost(picture(10, 10), 224), 4 * 224 * 224);
        QCOMPARE(Thumbnailer::cost(picture(300, 200), 224), 4 * 300 * 200);
    }

    // The stored thumbnail has a longer side of 360 and may be enlarged by at most 1.25: 360 *
    // 1.25 = 450, so 450 is the last side it serves and 451 needs the original.
    void storedThumbnail_data()
    {
        QTest::addColumn<double>("side");
        QTest::addColumn<bool>("fromStored");
        QTest::newRow("card 224") << 224.0 << true;
        QTest::newRow("cell 282") << 282.0 << true;
        QTest::newRow("450 still") << 450.0 << true;
        QTest::newRow("451 too big") << 451.0 << false;
    }
    void storedThumbnail()
    {
        QFETCH(double, side);
        QFETCH(bool, fromStored);
        auto providers = std::make_shared<FakeProviders>();
        const QString stored = touch(u"thumb.jpg"_s);
        const QString file = touch(u"sketch.png"_s);
        providers->sides[stored] = 360;
        providers->sides[file] = 2000;
        Thumbnailer loader(providers);
        const auto image = loader.load({item(ShelfItemKind::image, file), stored, side});
        QVERIFY(image);
        // A stored picture is shrunk to the asked side but not enlarged: 224 gives 224 and 450
        // gives 360. From the original of 2000 the result has exactly the asked side.
        QCOMPARE(std::max(image->width, image->height),
                 fromStored ? std::min<qint64>(360, qint64(side)) : qint64(side));
        // Two decodes mean the stored file was tried first and refused as too small, and then the
        // original was read.
        QCOMPARE(providers->decodes.size(), fromStored ? 1 : 2);
        QVERIFY(providers->externals.isEmpty());
        QVERIFY(providers->writes.isEmpty());  // images are never written back
    }

    void nothingWithoutTouchingDecoders_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("hasFile");
        QTest::newRow("artifact with a file") << int(ShelfItemKind::artifact) << true;
        QTest::newRow("remote-only document") << int(ShelfItemKind::document) << false;
        QTest::newRow("remote-only video") << int(ShelfItemKind::video) << false;
    }
    void nothingWithoutTouchingDecoders()
    {
        QFETCH(int, kind);
        QFETCH(bool, hasFile);
        auto providers = std::make_shared<FakeProviders>();
        const QString stored = touch(u"thumb.jpg"_s);
        // The stored thumbnail would decode if it were asked for, so an empty decode list proves
        // that these items are turned away before any provider is called.
        providers->sides[stored] = 360;
        Thumbnailer loader(providers);
        const auto file = hasFile ? std::optional(touch(u"page.html"_s)) : std::nullopt;
        QVERIFY(!loader.load({item(ShelfItemKind(kind), file), stored, 224}));
        QVERIFY(providers->decodes.isEmpty());
        QVERIFY(providers->externals.isEmpty());
    }

    void documentMadeOnceAndWrittenBack()
    {
        auto providers = std::make_shared<FakeProviders>();
        const QString stored = dir_->filePath(u"thumbs/d1.jpg"_s);
        // The fake's writeBack cannot create the folder, so it must be there before the load.
        QDir().mkpath(dir_->filePath(u"thumbs"_s));
        const QString file = touch(u"report.odt"_s);
        Thumbnailer loader(providers);
        const ThumbnailRequest request{item(ShelfItemKind::document, file, u"d1"_s), stored, 224};
        QVERIFY(loader.load(request));
        // Pending work has to finish before the list of writes is read.
        loader.waitForDone();
        QCOMPARE(providers->externals, QStringList{file});
        QCOMPARE(providers->writes, QStringList{stored});
        // The next load decodes what was written back.
        QVERIFY(loader.load(request));
        QCOMPARE(providers->externals.size(), 1);
        QCOMPARE(providers->decodes.last(), stored);
    }

    void failureRememberedUntilTheFileChanges()
    {
        auto providers = std::make_shared<FakeProviders>();
        providers->externalWorks = false;
        const QString file = touch(u"clip.mkv"_s);
        Thumbnailer loader(providers);
        const ThumbnailRequest request{item(ShelfItemKind::video, file), dir_->filePath(u"t.jpg"_s), 224};
        QVERIFY(!loader.load(request));
        // The same unchanged file fails again without a second call to the program, so the count
        // stays at 1.
        QVERIFY(!loader.load(request));
        QCOMPARE(providers->externals.size(), 1);
        loader.waitForDone();
        QVERIFY(providers->writes.isEmpty());
        // A changed file is tried again.
        QFile f(file);
        // Appending takes the file from 1 byte to 5, so its size differs even if both writes fall
        // within the same clock tick.
        QVERIFY(f.open(QIODevice::Append));
        f.write("more");
        f.close();
        providers->externalWorks = true;
        QVERIFY(loader.load(request));
        QCOMPARE(providers->externals.size(), 2);
    }

    void deletedFileNotWrittenBack()
    {
        auto providers = std::make_shared<FakeProviders>();
        const QString file = touch(u"gone.mkv"_s);
        Thumbnailer loader(providers);
        // Deleted while the program works: the picture is still given, but not kept as the thumbnail.
        providers->duringExternal = [&] { QFile::remove(file); };
        QVERIFY(loader.load({item(ShelfItemKind::video, file), dir_->filePath(u"t.jpg"_s), 224}));
        loader.waitForDone();
        QVERIFY(providers->writes.isEmpty());
    }

    void cancelledCallerNeverAsksPrograms()
    {
        auto providers = std::make_shared<FakeProviders>();
        const QString file = touch(u"clip.mkv"_s);
        Thumbnailer loader(providers);
        // The callback reports the caller as cancelled from the start, so the load gives nothing
        // and no program is started.
        QVERIFY(!loader.load({item(ShelfItemKind::video, file), u""_s, 224}, [] { return true; }));
        QVERIFY(providers->externals.isEmpty());
    }

    void requestsShareOneLoad()
    {
        auto providers = std::make_shared<FakeProviders>();
        const QString file = touch(u"sketch.png"_s);
        providers->sides[file] = 1000;
        // One thread only, so that the blocked decode of busy.png holds back the requests made
        // after it.
        Thumbnailer loader(providers, 1);
        providers->blockedPath = touch(u"busy.png"_s);
        QObject context;
        loader.request({item(ShelfItemKind::image, providers->blockedPath, u"busy"_s), u""_s, 224}, &context,
                       [](Thumbnail) {});
        std::atomic<int> done{0};
        std::vector<Thumbnail> results;
        // One request used three times has one key, and the calls are made while the thread is
        // held, so all three join the same load.
        const ThumbnailRequest request{item(ShelfItemKind::image, file), u""_s, 224};
        auto first = loader.request(request, &context, [&](Thumbnail t) {
            results.push_back(t);
            ++done;
        });
        auto second = loader.request(request, &context, [&](Thumbnail t) {
            results.push_back(t);
            ++done;
        });
        auto third = loader.request(request, &context, [&](Thumbnail) { ++done; });
        third->cancel();
        providers->gate.release();
        loader.waitForDone();
        // waitForDone covers the loading only; QTRY_COMPARE keeps the event loop running so that
        // the callbacks can arrive.
        QTRY_COMPARE(done.load(), 2);
        // Without this pause the next check would pass the moment the count reached 2, before a
        // stray third callback could show itself.
        QTest::qWait(20);
        QCOMPARE(done.load(), 2);  // the cancelled caller is dropped
        QCOMPARE(providers->decodes.count(file), 1);
        // Both callers hold the very same picture, not two equal ones, and the cache holds it too.
        QVERIFY(results[0] && results[0] == results[1]);
        QCOMPARE(loader.cached(u"a1"_s, 224), results[0]);
    }

    // Two programs are stuck and the loader has two threads. The picture must still arrive, which
    // it could not do if waiting programs used up the threads that decode.
    void decodesDoNotWaitBehindPrograms()
    {
        auto providers = std::make_shared<FakeProviders>();
        providers->programsBlock = true;
        Thumbnailer loader(providers, 2);
        QObject context;
        // As many slow programs as the loader has threads.
        std::atomic<int> programsDone{0};
        // The name doubles as the id, so the two videos have separate keys and start two programs
        // instead of sharing one load.
        for (const QString& name : {u"one.mkv"_s, u"two.mkv"_s})
            loader.request({item(ShelfItemKind::video, touch(name), name), u""_s, 224}, &context,
                           [&](Thumbnail) { ++programsDone; });
        const QString picture = touch(u"chart.png"_s);
        providers->sides[picture] = 1000;
        Thumbnail decoded;
        loader.request({item(ShelfItemKind::image, picture, u"chart"_s), u""_s, 224}, &context,
                       [&](Thumbnail t) { decoded = t; });
        QTRY_VERIFY_WITH_TIMEOUT(decoded != nullptr, 30000);
        // Still zero, so the picture came while both programs were waiting and not after one of
        // them had ended.
        QCOMPARE(programsDone.load(), 0);
        // One permit for each program; with fewer, a program would wait forever and so would the
        // checks below.
        providers->programGate.release(2);
        QTRY_COMPARE_WITH_TIMEOUT(programsDone.load(), 2, 30000);
        loader.waitForDone();
    }

    void allCallersCancelledSkipsTheLoad()
    {
        auto providers = std::make_shared<FakeProviders>();
        const QString file = touch(u"clip.mkv"_s);
        Thumbnailer loader(providers, 1);
        QObject context;
        bool called = false;
        // Cancelled before the pool gets to it: the one thread is first kept busy by another key.
        providers->blockedPath = touch(u"busy.png"_s);
        loader.request({item(ShelfItemKind::image, providers->blockedPath, u"busy"_s), u""_s, 224}, &context,
                       [](Thumbnail) {});
        auto ticket = loader.request({item(ShelfItemKind::video, file), u""_s, 224}, &context,
                                     [&](Thumbnail) { called = true; });
        // The only caller leaves while the request is still queued behind busy.png, so its program
        // must not start once the thread is free.
        ticket->cancel();
        providers->gate.release();
        loader.waitForDone();
        // Lets a callback that was queued by mistake run now, before the flag is checked.
        QCoreApplication::processEvents();
        QVERIFY(!called);
        QVERIFY(providers->externals.isEmpty());
    }

    void prefetchOnlyWithStoredFiles()
    {
        auto providers = std::make_shared<FakeProviders>();
        const QString stored = touch(u"t1.jpg"_s);
        providers->sides[stored] = 360;
        Thumbnailer loader(providers);
        // The first item has no file but a stored t1.jpg, the second a file but no stored t2.jpg.
        // Only the first is prefetched, so prefetching never starts a program here.
        const QList<ShelfItem> items{item(ShelfItemKind::image, std::nullopt, u"t1"_s),
                                     item(ShelfItemKind::video, touch(u"v.mkv"_s), u"t2"_s)};
        loader.prefetch(items, Size{112, 84},
                        [&](const QString& id) { return dir_->filePath(id + u".jpg"_s); });
        loader.waitForDone();
        // Prefetching for 112 by 84 fills the same key that a request for side 224 looks up.
        QVERIFY(loader.cached(u"t1"_s, 224));
        QVERIFY(!loader.cached(u"t2"_s, 224));
        QCOMPARE(providers->decodes, QStringList{stored});
        // Everything cached: nothing is started.
        loader.prefetch(items.mid(0, 1), Size{112, 84},
                        [&](const QString& id) { return dir_->filePath(id + u".jpg"_s); });
        loader.waitForDone();
        QCOMPARE(providers->decodes.size(), 1);
    }

    void cacheLimits()
    {
        // The first limit is the number of entries, the second their total cost. Five entries of
        // cost 10 come nowhere near the cost limit, so the count alone drops 0 and 1 and leaves 2,
        // 3 and 4.
        ThumbnailCache byCount(3, 1'000'000);
        for (int i = 0; i < 5; ++i)
            byCount.insert(QString::number(i), std::make_shared<const ImageProbe::Image>(picture(1, 1)), 10);
        QCOMPARE(byCount.count(), 3);
        QVERIFY(!byCount.contains(u"0"_s) && !byCount.contains(u"1"_s) && byCount.contains(u"4"_s));

        ThumbnailCache byCost(100, 100);
        const auto image = std::make_shared<const ImageProbe::Image>(picture(1, 1));
        byCost.insert(u"a"_s, image, 40);
        byCost.insert(u"b"_s, image, 40);
        QVERIFY(byCost.find(u"a"_s));  // a is now the most recent
        // 40 + 40 + 40 = 120 exceeds 100, so the least recently used entry goes. That is b,
        // because the find above moved a ahead of it, and 80 remains.
        byCost.insert(u"c"_s, image, 40);
        QVERIFY(byCost.contains(u"a"_s) && !byCost.contains(u"b"_s) && byCost.contains(u"c"_s));
        QCOMPARE(byCost.totalCost(), 80);
        // Replacing keeps one entry and its new cost.
        byCost.insert(u"a"_s, image, 10);
        QCOMPARE(byCost.count(), 2);
        // The old cost of a is taken off before the new one is added: 80 - 40 + 10 = 50.
        QCOMPARE(byCost.totalCost(), 50);
        // One entry over the limit alone stays: it is what was just asked for.
        byCost.insert(u"huge"_s, image, 500);
        // The total reaches 550, so a and c are dropped. The remaining 500 is still over the limit
        // of 100, but the newest entry is not evicted.
        QCOMPARE(byCost.count(), 1);
        QVERIFY(byCost.contains(u"huge"_s));
    }
};

VIREKO_TEST(ThumbnailerTest)

}  // namespace vireko

#include "ThumbnailerTest.moc"
