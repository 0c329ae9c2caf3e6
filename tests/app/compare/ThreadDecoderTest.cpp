// Decoding version files through the image probe, at once and on the decoder's threads, with a vanished file.
#include "app/compare/ThreadDecoder.h"
#include "core/compare/CompareState.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

// Decodes real files from a temporary directory, first by calling the decoding function directly
// and then through a CompareState that hands its versions to the threaded decoder. Both tests look
// at the scaled picture and the file's own size separately, since the first is limited and the
// second is not. Input that cannot be decoded must come back without a picture instead of holding
// up the rest.
class ThreadDecoderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void realDecodes()
    {
        QTemporaryDir dir;
        const QString wide = dir.filePath(u"wide.png"_s);
        test::writeFile(wide, test::makePng(400, 200, 3));
        const CompareDecoded decoded = decodeCompareImage(QUrl::fromLocalFile(wide), 100);
        QVERIFY(decoded.image);
        // The limit applies to the longer side and the proportions are kept: 400 × 200 at a limit
        // of 100 is a quarter, so 100 × 50.
        QCOMPARE(decoded.image->width, 100);
        QCOMPARE(decoded.image->height, 50);
        QVERIFY(decoded.image->isValid());
        QCOMPARE(decoded.pixels, std::optional(Size{400, 200}));
        // Never enlarged.
        QCOMPARE(decodeCompareImage(QUrl::fromLocalFile(wide), 1000).image->width, 400);
        QVERIFY(!decodeCompareImage(QUrl::fromLocalFile(dir.filePath(u"gone.png"_s)), 100).image);
        // The name ends in .png but the content is text, so the suffix alone must not be enough.
        test::writeFile(dir.filePath(u"text.png"_s), "not an image");
        QVERIFY(!decodeCompareImage(QUrl::fromLocalFile(dir.filePath(u"text.png"_s)), 100).image);
        QVERIFY(!decodeCompareImage(QUrl(u"https://example.com/a.png"_s), 100).image);
    }

    void threadDecoderLoadsAndSkipsAVanishedFile()
    {
        QTemporaryDir dir;
        QList<CompareEntry> list;
        for (const char* name : {"one.png", "gone.png", "three.png"}) {
            const QString path = dir.filePath(QString::fromUtf8(name));
            test::writeFile(path, test::makePng(64, 48, unsigned(list.size()) + 1));
            list.append({int(list.size()), QUrl::fromLocalFile(path), Date(1.0 * list.size()), {}, {}});
        }
        QFile::remove(dir.filePath(u"gone.png"_s));
        // Declared before the state, which is given a pointer to it and so has to be destroyed
        // first.
        ThreadDecoder decoder;
        CompareState state(&decoder);
        state.load(list, std::nullopt, 32);
        // Loading ends even though one file is gone: a failed decode has to count as finished, or
        // this would wait until it times out.
        QTRY_VERIFY(!state.isLoading());
        // The pictures are keyed by version index, so the gap at 1 stays and the third file keeps
        // key 2. The failed version also remains in the list of entries, only without a pixel
        // size.
        QCOMPARE(state.images().keys(), (QList<int>{0, 2}));
        QCOMPARE(state.images().value(2).width, 32);
        QCOMPARE(state.entries().at(2).pixels, std::optional(Size{64, 48}));
        QVERIFY(!state.entries().at(1).pixels);
    }
};

VIREKO_TEST(ThreadDecoderTest)
#include "ThreadDecoderTest.moc"
