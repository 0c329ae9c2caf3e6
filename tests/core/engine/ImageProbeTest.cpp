// Pixel sizes with orientation, upright thumbnails, JPEG writing and the handling of broken or unwanted
// files.
#include "core/engine/ImageProbe.h"
#include "tests/core/engine/ImageBombs.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <random>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

using Image = ImageProbe::Image;
using PixelSize = ImageProbe::PixelSize;

struct Rgba {
    int r, g, b, a;
};

Image solid(qint64 width, qint64 height, Rgba colour)
{
    Image image{width, height, QByteArray()};
    image.rgba.reserve(width * height * 4);
    for (qint64 i = 0; i < width * height; ++i)
        for (int channel : {colour.r, colour.g, colour.b, colour.a})
            image.rgba.append(char(channel));
    return image;
}

// Noise, so that the JPEG carries data all the way to its end.
Image noise(qint64 width, qint64 height)
{
    std::mt19937 random(7);
    Image image = solid(width, height, {0, 0, 0, 255});
    for (qint64 i = 0; i < image.rgba.size(); ++i)
        if (i % 4 != 3) image.rgba[i] = char(random() & 0xff);
    return image;
}

Rgba pixel(const Image& image, qint64 x, qint64 y)
{
    const auto* p = reinterpret_cast<const uchar*>(image.rgba.constData()) + (y * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

bool near(Rgba actual, Rgba expected)
{
    return std::abs(actual.r - expected.r) < 40 && std::abs(actual.g - expected.g) < 40 &&
           std::abs(actual.b - expected.b) < 40 && actual.a == expected.a;
}

std::optional<PixelSize> sizeAt(const QString& path)
{
    const auto source = ImageProbe::sourceAt(path);
    if (!source) return std::nullopt;
    return ImageProbe::pixelSize(*source);
}

}  // namespace

class ImageProbeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    void orientationSwapsSize()
    {
        // Stored 64 × 48 with the left half red and the right half blue, shown turned a quarter clockwise.
        const auto source = ImageProbe::sourceAt(test::fixture(u"orientation6.jpg"_s));
        QVERIFY(source);
        QCOMPARE(ImageProbe::pixelSize(*source), (PixelSize{48, 64}));
    }

    void thumbnailIsUpright()
    {
        const auto thumb = ImageProbe::thumbnailAt(test::fixture(u"orientation6.jpg"_s), 360, 0);
        QVERIFY(thumb);
        // Never enlarged.
        QCOMPARE(thumb->width, 48);
        QCOMPARE(thumb->height, 64);
        QCOMPARE(thumb->rgba.size(), 48 * 64 * 4);
        QVERIFY(near(pixel(*thumb, 24, 4), {255, 0, 0, 255}));
        QVERIFY(near(pixel(*thumb, 24, 60), {0, 0, 255, 255}));

        const auto small = ImageProbe::thumbnailAt(test::fixture(u"orientation6.jpg"_s), 32, 0);
        QVERIFY(small);
        QCOMPARE(small->height, 32);
        QCOMPARE(small->width, 24);
    }

    void minimumSide()
    {
        const auto source = ImageProbe::sourceAt(test::fixture(u"small.png"_s));
        QVERIFY(source);
        QCOMPARE(ImageProbe::pixelSize(*source), (PixelSize{40, 30}));
        QVERIFY(!ImageProbe::thumbnail(*source, 360, 100));
        QVERIFY(ImageProbe::thumbnail(*source, 360, 40));
        const QString junk = folder().filePath(u"junk.png"_s);
        test::writeFile(junk, QByteArray(2048, 'x'));
        QVERIFY(!ImageProbe::thumbnailAt(junk, 360, 100));
        QVERIFY(!ImageProbe::thumbnailAt(junk, 360, 0));
        QVERIFY(!ImageProbe::thumbnailAt(folder().filePath(u"missing.png"_s), 360, 0));
    }

    void corruptPng()
    {
        const QByteArray png = test::readFile(test::fixture(u"small.png"_s));
        QVERIFY(png.size() > 200);

        // The header survives, the compressed pixels do not.
        QByteArray damaged = png;
        const qsizetype data = damaged.indexOf("IDAT") + 4;
        QVERIFY(data > 4);
        for (qsizetype i = data; i < damaged.size() - 16; ++i)
            damaged[i] = char(damaged[i] ^ 0x5a);
        const auto source = ImageProbe::source(damaged);
        QVERIFY(source);
        QCOMPARE(ImageProbe::pixelSize(*source), (PixelSize{40, 30}));
        verifyUndecodable(*source);

        const auto cut = ImageProbe::source(png.left(png.size() * 2 / 3));
        QVERIFY(cut);
        QVERIFY(!ImageProbe::thumbnail(*cut, 360, 0));

        QByteArray noHeader = png.left(8) + QByteArray(png.size() - 8, '\x5a');
        QVERIFY(!ImageProbe::source(noHeader));
        QVERIFY(!ImageProbe::source(QByteArray()));
        QVERIFY(!ImageProbe::source(png.left(20)));
    }

    void largeCorruptPng_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<double>("from");
        for (int side : {1500, 3000})
            for (double from : {0.6, 0.9})
                QTest::newRow(qPrintable(QStringLiteral("%1 px, damaged from %2").arg(side).arg(from)))
                    << side << from;
    }

    // Damage deep inside a large image, whose decode spans many tiles, still fails the thumbnail.
    void largeCorruptPng()
    {
        QFETCH(int, side);
        QFETCH(double, from);
        QByteArray damaged = test::makePng(side, side, 7);
        for (qsizetype i = qsizetype(damaged.size() * from); i < damaged.size() - 16; ++i)
            damaged[i] = char(damaged[i] ^ 0x5a);
        const auto source = ImageProbe::source(damaged);
        QVERIFY(source);
        verifyUndecodable(*source);
    }

    void truncatedJpeg()
    {
        const QString path = folder().filePath(u"photo.jpg"_s);
        QVERIFY(ImageProbe::writeJPEG(noise(200, 150), path));
        const QByteArray jpeg = test::readFile(path);
        const auto source = ImageProbe::source(jpeg.left(jpeg.size() / 2));
        // The size is in the header, which is whole.
        QVERIFY(source);
        QCOMPARE(ImageProbe::pixelSize(*source), (PixelSize{200, 150}));
        verifyUndecodable(*source);
        // The whole file decodes.
        QVERIFY(ImageProbe::thumbnailAt(path, 360, 0));
    }

    void rewrittenFileProbesItsNewSize()
    {
        const QString path = folder().filePath(u"shot.jpg"_s);
        QVERIFY(ImageProbe::writeJPEG(solid(40, 30, {10, 200, 10, 255}), path));
        QCOMPARE(sizeAt(path), (PixelSize{40, 30}));
        QCOMPARE(ImageProbe::thumbnailAt(path, 360, 0)->width, 40);
        QVERIFY(ImageProbe::writeJPEG(solid(80, 20, {10, 10, 200, 255}), path));
        QCOMPARE(sizeAt(path), (PixelSize{80, 20}));
        const auto thumb = ImageProbe::thumbnailAt(path, 360, 0);
        QVERIFY(thumb);
        QCOMPARE(thumb->width, 80);
        QVERIFY(near(pixel(*thumb, 40, 10), {10, 10, 200, 255}));
    }

    void pipeNamedLikeAnImageIsNotWaitedOn()
    {
        const QString path = folder().filePath(u"shot.png"_s);
        test::makeFifo(path);
        std::optional<ImageProbe::Source> source;
        QVERIFY(test::returnsWithoutWaitingOn(path, [&] { source = ImageProbe::sourceAt(path); }));
        QVERIFY(!source);
        QVERIFY(!ImageProbe::thumbnailAt(path, 360, 0));
    }

    void storedThumbnail()
    {
        const QString big = folder().filePath(u"big.jpg"_s);
        QVERIFY(ImageProbe::writeJPEG(solid(800, 600, {200, 30, 30, 255}), big));
        const QString target = folder().filePath(u"thumbs/big.jpg"_s);
        QVERIFY(ImageProbe::writeThumbnail(*ImageProbe::sourceAt(big), target));
        QCOMPARE(sizeAt(target), (PixelSize{360, 270}));

        // Written upright, with no orientation left to turn it again.
        const QString turned = folder().filePath(u"turned.jpg"_s);
        QVERIFY(
            ImageProbe::writeThumbnail(*ImageProbe::sourceAt(test::fixture(u"orientation6.jpg"_s)), turned));
        QCOMPARE(sizeAt(turned), (PixelSize{48, 64}));
        const auto reread = ImageProbe::thumbnailAt(turned, 360, 0);
        QVERIFY(near(pixel(*reread, 24, 4), {255, 0, 0, 255}));

        // Only the finished files remain: nothing temporary beside them.
        QCOMPARE(QDir(folder().path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
        QCOMPARE(QDir(folder().filePath(u"thumbs"_s)).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"big.jpg"_s});
    }

    void transparencyOnWhite()
    {
        const QString path = folder().filePath(u"clear.jpg"_s);
        QVERIFY(ImageProbe::writeJPEG(solid(40, 40, {0, 0, 0, 0}), path));
        const auto thumb = ImageProbe::thumbnailAt(path, 360, 0);
        QVERIFY(thumb);
        QVERIFY(near(pixel(*thumb, 20, 20), {255, 255, 255, 255}));
    }

    void writeJpegRefusesBadImages()
    {
        const QString path = folder().filePath(u"bad.jpg"_s);
        QVERIFY(!ImageProbe::writeJPEG(Image{}, path));
        Image shortRows = solid(10, 10, {1, 2, 3, 255});
        shortRows.rgba.chop(4);
        QVERIFY(!ImageProbe::writeJPEG(shortRows, path));
        QVERIFY(!QFileInfo::exists(path));
    }

    void formats()
    {
        // A vector image has the size its document gives.
        const QByteArray svg =
            "<svg xmlns='http://www.w3.org/2000/svg' width='50' height='80'><rect width='50' "
            "height='80'/></svg>";
        const auto vector = ImageProbe::source(svg);
        QVERIFY(vector);
        QCOMPARE(ImageProbe::pixelSize(*vector), (PixelSize{50, 80}));

        const QByteArray gif =
            QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==");
        const auto animation = ImageProbe::source(gif);
        QVERIFY(animation);
        QCOMPARE(ImageProbe::pixelSize(*animation), (PixelSize{1, 1}));

        // libvips reads these, but the shelf does not show them, so they are never decoded.
        QByteArray ppm = "P6\n40 40\n255\n";
        ppm.append(QByteArray(40 * 40 * 3, '\x7f'));
        QVERIFY(!ImageProbe::source(ppm));
        const QByteArray csv = "1,2,3\n4,5,6\n";
        QVERIFY(!ImageProbe::source(csv));
    }

    void bombsAreMeasuredButNeverDecoded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("side");
        QTest::newRow("gif of 635 bytes") << test::gifBomb() << qint64(65535);
        QTest::newRow("png") << test::pngBomb() << qint64(60000);
        QTest::newRow("jpeg") << test::jpegBomb() << qint64(65500);
        QTest::newRow("webp") << test::webpBomb() << qint64(16383);
        QTest::newRow("svg") << test::svgBomb() << qint64(100000);
    }

    void bombsAreMeasuredButNeverDecoded()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, side);
        const auto source = ImageProbe::source(bytes);
        QVERIFY(source);
        QCOMPARE(ImageProbe::pixelSize(*source), (PixelSize{side, side}));
        QVERIFY(!ImageProbe::withinBudget(*source));
        verifyUndecodable(*source);
    }

    void budgetBoundary()
    {
        // 10000 × 10000 is exactly the budget; one row more is beyond it.
        const auto at = ImageProbe::source(png::encode(10000, 10000, QByteArray(64, '\0')));
        const auto over = ImageProbe::source(png::encode(10000, 10001, QByteArray(64, '\0')));
        QVERIFY(at && over);
        QVERIFY(ImageProbe::withinBudget(*at));
        QVERIFY(!ImageProbe::withinBudget(*over));
    }

private:
    QTemporaryDir& folder() { return *dir_; }

    // A source whose pixels cannot be decoded gives no thumbnail and writes no file.
    void verifyUndecodable(const ImageProbe::Source& source)
    {
        QVERIFY(!ImageProbe::thumbnail(source, 360, 0));
        const QString target = folder().filePath(u"thumb.jpg"_s);
        QVERIFY(!ImageProbe::writeThumbnail(source, target));
        QVERIFY(!QFileInfo::exists(target));
    }

    std::unique_ptr<QTemporaryDir> dir_;
};

VIREKO_TEST(ImageProbeTest)
#include "ImageProbeTest.moc"
