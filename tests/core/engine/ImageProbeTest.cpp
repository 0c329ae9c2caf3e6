// Pixel sizes with orientation, upright thumbnails, JPEG writing and the handling of broken or unwanted
// files.
#include "core/engine/ImageProbe.h"
#include "tests/core/engine/ImageBombs.h"
#include "tests/support/PngEncoder.h"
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

// The channels are ints, so differences in near can go below zero and the test formulas need no
// casts.
struct Rgba {
    int r, g, b, a;
};

// Pixels lie row by row without padding, four bytes each in the order red, green, blue, alpha, so
// a 10 × 10 picture holds 400 bytes. Each channel is narrowed to one byte and must lie in 0 to
// 255.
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
    // The fixed seed gives the same noise on each run, so a cut JPEG breaks at the same place each
    // time.
    std::mt19937 random(7);
    Image image = solid(width, height, {0, 0, 0, 255});
    // Bytes 3, 7, 11 and so on are alpha and keep their 255, so the noise stays opaque.
    for (qint64 i = 0; i < image.rgba.size(); ++i)
        if (i % 4 != 3) image.rgba[i] = char(random() & 0xff);
    return image;
}

// The offset is (y × width + x) × 4: pixel (24, 4) of a picture 48 wide starts at byte 864.
// Nothing checks the range, so x and y must lie inside the image. Reading through uchar keeps 255
// from turning into −1.
Rgba pixel(const Image& image, qint64 x, qint64 y)
{
    const auto* p = reinterpret_cast<const uchar*>(image.rgba.constData()) + (y * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Colours may differ by up to 39 per channel, since JPEG is lossy, but alpha must match exactly.
bool near(Rgba actual, Rgba expected)
{
    return std::abs(actual.r - expected.r) < 40 && std::abs(actual.g - expected.g) < 40 &&
           std::abs(actual.b - expected.b) < 40 && actual.a == expected.a;
}

// An unfiltered PNG whose pixel at (x, y) is `colour(x, y)`, with its alpha when `channels` is 4.
template <typename Colour>
QByteArray pngOf(int width, int height, int channels, Colour colour)
{
    // Each row starts with its PNG filter byte, 0 for none, followed by the samples. A picture of
    // 300 × 200 with 3 channels therefore takes 200 × 901 bytes.
    QByteArray rows;
    for (int y = 0; y < height; ++y) {
        rows.append('\0');
        for (int x = 0; x < width; ++x) {
            const Rgba c = colour(x, y);
            const int channelValues[] = {c.r, c.g, c.b, c.a};
            for (int i = 0; i < channels; ++i)
                rows.append(char(channelValues[i]));
        }
    }
    return png::encode(width, height, rows, channels);
}

// Gives nullopt when no source can be made from the file. The path is opened anew on each call, so
// a test can ask again after rewriting the file.
std::optional<PixelSize> sizeAt(const QString& path)
{
    const auto source = ImageProbe::sourceAt(path);
    if (!source) return std::nullopt;
    return ImageProbe::pixelSize(*source);
}

}  // namespace

// Qt Test calls init before each test function and each data row, so no test sees the files of
// another. A slot whose name ends in _data fills the table that the slot of the same name reads
// with QFETCH.
class ImageProbeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The new folder is made first; assigning it then destroys the previous QTemporaryDir,
        // which removes its folder from disk.
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    void orientationSwapsSize()
    {
        // Stored 64 × 48 with the left half red and the right half blue, shown turned a quarter clockwise.
        const auto source = ImageProbe::sourceAt(test::fixture(u"orientation6.jpg"_s));
        QVERIFY(source);
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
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
        // The stored left half ends up on top after the clockwise turn, so red is expected above
        // and blue below. The samples lie 4 rows from either end, far from the border at row 32,
        // where JPEG blurs the colours.
        QVERIFY(near(pixel(*thumb, 24, 4), {255, 0, 0, 255}));
        QVERIFY(near(pixel(*thumb, 24, 60), {0, 0, 255, 255}));

        const auto small = ImageProbe::thumbnailAt(test::fixture(u"orientation6.jpg"_s), 32, 0);
        QVERIFY(small);
        // The limit holds for the longer side: 64 is halved to 32, and 48 follows to 24.
        QCOMPARE(small->height, 32);
        QCOMPARE(small->width, 24);
    }

    void minimumSide()
    {
        const auto source = ImageProbe::sourceAt(test::fixture(u"small.png"_s));
        QVERIFY(source);
        QCOMPARE(ImageProbe::pixelSize(*source), (PixelSize{40, 30}));
        // The last argument is the smallest side worth showing. A 40 × 30 picture fails at 100 and
        // passes at 40, so equality is enough and the shorter side of 30 need not reach the limit.
        QVERIFY(!ImageProbe::thumbnail(*source, 360, 100));
        QVERIFY(ImageProbe::thumbnail(*source, 360, 40));
        const QString junk = folder().filePath(u"junk.png"_s);
        // The name promises a PNG but the bytes are not one. It is refused with a minimum of 0 as
        // well, so the refusal does not hang on the size.
        test::writeFile(junk, QByteArray(2048, 'x'));
        QVERIFY(!ImageProbe::thumbnailAt(junk, 360, 100));
        QVERIFY(!ImageProbe::thumbnailAt(junk, 360, 0));
        QVERIFY(!ImageProbe::thumbnailAt(folder().filePath(u"missing.png"_s), 360, 0));
    }

    void corruptPng()
    {
        const QByteArray png = test::readFile(test::fixture(u"small.png"_s));
        // Makes sure that the cuts and offsets below fall inside real data.
        QVERIFY(png.size() > 200);

        // The header survives, the compressed pixels do not.
        QByteArray damaged = png;
        // indexOf gives −1 when the chunk name is absent, which would make this 3; the check on
        // the next line catches that.
        const qsizetype data = damaged.indexOf("IDAT") + 4;
        QVERIFY(data > 4);
        // The closing IEND chunk takes 12 bytes, so leaving the last 16 alone keeps the end of the
        // file well formed. XOR with a value other than zero changes each byte it touches.
        for (qsizetype i = data; i < damaged.size() - 16; ++i)
            damaged[i] = char(damaged[i] ^ 0x5a);
        const auto source = ImageProbe::source(damaged);
        QVERIFY(source);
        QCOMPARE(ImageProbe::pixelSize(*source), (PixelSize{40, 30}));
        verifyUndecodable(*source);

        // Two thirds of the file still hold the header, so there is a source, but the rows break
        // off. The thumbnail has to fail instead of showing the part that was decoded.
        const auto cut = ImageProbe::source(png.left(png.size() * 2 / 3));
        QVERIFY(cut);
        QVERIFY(!ImageProbe::thumbnail(*cut, 360, 0));

        // The first 8 bytes are the PNG signature. A signature with no readable header behind it
        // gives no source.
        QByteArray noHeader = png.left(8) + QByteArray(png.size() - 8, '\x5a');
        QVERIFY(!ImageProbe::source(noHeader));
        QVERIFY(!ImageProbe::source(QByteArray()));
        // After the signature come 4 bytes of chunk length, 4 of chunk type and 4 of width, so 20
        // bytes end just before the height.
        QVERIFY(!ImageProbe::source(png.left(20)));
    }

    void largeCorruptPng_data()
    {
        // Two sides and two starting points make four rows. The second column is the share of the
        // encoded bytes that stays whole before the damage starts.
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
        // With 1,000,000 encoded bytes and 0.6, bytes 600,000 to 999,983 are changed, so the
        // decode runs well into the picture before it meets the damage.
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
        // Both pictures go to the same path. An answer remembered by path alone would give 40 × 30
        // again after the second write.
        QVERIFY(ImageProbe::writeJPEG(solid(40, 30, {10, 200, 10, 255}), path));
        QCOMPARE(sizeAt(path), (PixelSize{40, 30}));
        QCOMPARE(ImageProbe::thumbnailAt(path, 360, 0)->width, 40);
        QVERIFY(ImageProbe::writeJPEG(solid(80, 20, {10, 10, 200, 255}), path));
        QCOMPARE(sizeAt(path), (PixelSize{80, 20}));
        const auto thumb = ImageProbe::thumbnailAt(path, 360, 0);
        QVERIFY(thumb);
        QCOMPARE(thumb->width, 80);
        // Blue in the middle shows that the pixels are new too, not just the size.
        QVERIFY(near(pixel(*thumb, 40, 10), {10, 10, 200, 255}));
    }

    void pipeNamedLikeAnImageIsNotWaitedOn()
    {
        const QString path = folder().filePath(u"shot.png"_s);
        test::makeFifo(path);
        // Declared outside the lambda, which fills it by reference, so that the refusal can be
        // checked once the call is back.
        std::optional<ImageProbe::Source> source;
        // Opening a pipe for reading normally blocks until somebody opens it for writing, so a
        // plain open here would hang.
        QVERIFY(test::returnsWithoutWaitingOn(path, [&] { source = ImageProbe::sourceAt(path); }));
        QVERIFY(!source);
        QVERIFY(!ImageProbe::thumbnailAt(path, 360, 0));
    }

    void storedThumbnail()
    {
        const QString big = folder().filePath(u"big.jpg"_s);
        QVERIFY(ImageProbe::writeJPEG(solid(800, 600, {200, 30, 30, 255}), big));
        const QString target = folder().filePath(u"thumbs/big.jpg"_s);
        // Nothing has made the thumbs folder before this call, so writeThumbnail has to create it.
        // Without a side given the longer one becomes 360, and 600 × 360 / 800 gives a height of
        // 270.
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
        // JPEG has no alpha, so clear pixels must be laid on a background. Their stored colour is
        // black: dropping the alpha without blending would give black here, not white.
        QVERIFY(ImageProbe::writeJPEG(solid(40, 40, {0, 0, 0, 0}), path));
        const auto thumb = ImageProbe::thumbnailAt(path, 360, 0);
        QVERIFY(thumb);
        QVERIFY(near(pixel(*thumb, 20, 20), {255, 255, 255, 255}));
    }

    void reducedPicturesHaveTheSizeOfTheFullDecode_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("side");
        // The longer sides all lie below twice the side asked for, up to the very edge: 447 for
        // 224 and 719 for 360. Some cases already fit, such as 100 × 50. The thin ones test
        // rounding: 447 × 1 reduced to 224 leaves a short side of about 0.5, which must not become
        // 0.
        const struct {
            int width, height, side;
        } cases[] = {{360, 270, 224}, {270, 360, 224}, {361, 200, 224}, {300, 7, 224}, {447, 1, 224},
                     {1, 447, 224},   {400, 400, 224}, {447, 301, 224}, {225, 3, 224}, {224, 100, 224},
                     {100, 50, 224},  {719, 500, 360}, {33, 31, 32}};
        for (const auto& c : cases)
            QTest::newRow(qPrintable(u"%1×%2 to %3"_s.arg(c.width).arg(c.height).arg(c.side)))
                << c.width << c.height << c.side;
    }

    // Pictures below twice the size asked for are reduced by averaging instead of through libvips'
    // thumbnail, which the stored thumbnails are still written with: both give the same size.
    void reducedPicturesHaveTheSizeOfTheFullDecode()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, side);
        const auto source = ImageProbe::source(test::makePng(width, height));
        QVERIFY(source);
        const auto thumb = ImageProbe::thumbnail(*source, side, 0);
        QVERIFY(thumb);
        const QString written = folder().filePath(u"written.jpg"_s);
        QVERIFY(ImageProbe::writeThumbnail(*source, written, side));
        QCOMPARE((PixelSize{thumb->width, thumb->height}), sizeAt(written));
        QCOMPARE(thumb->rgba.size(), thumb->width * thumb->height * 4);
    }

    void reducedPicturesKeepTheirColours()
    {
        // A smooth picture reduced looks like the one libvips reduces (stored as a JPEG of quality 80).
        const auto smooth = [](int x, int y) { return Rgba{x * 255 / 299, y * 255 / 199, 128, 255}; };
        // Red runs from 0 at column 0 to 255 at column 299, and green likewise over the 200 rows.
        // With such slow changes, two ways of reducing should differ very little.
        const auto source = ImageProbe::source(pngOf(300, 200, 3, smooth));
        QVERIFY(source);
        const auto thumb = ImageProbe::thumbnail(*source, 224, 0);
        const QString written = folder().filePath(u"written.jpg"_s);
        QVERIFY(thumb && ImageProbe::writeThumbnail(*source, written, 224));
        // The file is already reduced to 224, so reading it with the same limit does not shrink it
        // a second time.
        const auto reference = ImageProbe::thumbnailAt(written, 224, 0);
        QVERIFY(reference);
        QCOMPARE(thumb->rgba.size(), reference->rgba.size());
        // Sums the distance over all bytes, alpha included. The bytes go through uchar first, as
        // signed values would put 127 and 128 a distance of 255 apart.
        double difference = 0;
        for (qsizetype i = 0; i < thumb->rgba.size(); ++i)
            difference += std::abs(int(uchar(thumb->rgba[i])) - int(uchar(reference->rgba[i])));
        // The limit is a mean of 3 per byte; the number printed on failure is the sum, not the
        // mean.
        QVERIFY2(difference / double(thumb->rgba.size()) < 3, qPrintable(QString::number(difference)));

        // Transparent pixels lend no colour to their neighbours: columns 0 to 100 are clear red, the rest
        // opaque blue.
        const auto halves = [](int x, int) { return x <= 100 ? Rgba{255, 0, 0, 0} : Rgba{0, 0, 255, 255}; };
        // From 200 to 150 columns, output column n covers input columns n × 4/3 to (n + 1) × 4/3.
        // Column 10 covers 13.33 to 14.67, which is all clear.
        const auto clear = ImageProbe::thumbnail(*ImageProbe::source(pngOf(200, 100, 4, halves)), 150, 0);
        QVERIFY(clear);
        QCOMPARE((PixelSize{clear->width, clear->height}), (PixelSize{150, 75}));
        QCOMPARE(pixel(*clear, 10, 30).a, 0);
        QCOMPARE(pixel(*clear, 76, 30).a, 255);  // input columns 101.33 to 102.67
        const Rgba edge = pixel(*clear, 75, 30);  // 100 to 101.33: a quarter of it opaque
        // A third of a column out of 1.33 is opaque, so alpha is about 255 / 4 = 64. The colour
        // must be weighted by alpha: a plain mean would give a red of about 191 and a blue of
        // about 64.
        QVERIFY2(edge.a > 50 && edge.a < 80 && edge.r == 0 && edge.b == 255,
                 qPrintable(u"%1 %2 %3"_s.arg(edge.r).arg(edge.b).arg(edge.a)));
        // Not reduced, its opacity comes through as it is.
        const auto kept = ImageProbe::thumbnail(*ImageProbe::source(pngOf(20, 10, 4, [](int x, int) {
            return Rgba{x, 2 * x, 3 * x, 10 * x};
        })),
                                                224, 0);
        QVERIFY(kept);
        // Column 15 gives 15, 30, 45 and an alpha of 150, which near compares exactly.
        QVERIFY(near(pixel(*kept, 15, 5), {15, 30, 45, 150}));
    }

    void writeJpegRefusesBadImages()
    {
        const QString path = folder().filePath(u"bad.jpg"_s);
        QVERIFY(!ImageProbe::writeJPEG(Image{}, path));
        Image shortRows = solid(10, 10, {1, 2, 3, 255});
        // A 10 × 10 picture needs 400 bytes and now has 396. Refusing it keeps the writer from
        // reading past the end of the buffer.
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
        // The 4800 bytes make this a complete picture, so it is its format that gets it refused,
        // not missing data.
        ppm.append(QByteArray(40 * 40 * 3, '\x7f'));
        QVERIFY(!ImageProbe::source(ppm));
        const QByteArray csv = "1,2,3\n4,5,6\n";
        QVERIFY(!ImageProbe::source(csv));
    }

    void bombsAreMeasuredButNeverDecoded_data()
    {
        // Each row pairs the bytes with the side that their header declares. Even the smallest,
        // 16383 × 16383, comes to about 268 million pixels, against a budget of 100 million.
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
        // The size is still reported, as it needs no pixels; the budget then stops the decode.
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
        // Both pictures were given just 64 bytes of rows, so these answers come from the declared
        // size: 100,000,000 pixels pass and 100,010,000 do not.
        QVERIFY(ImageProbe::withinBudget(*at));
        QVERIFY(!ImageProbe::withinBudget(*over));
    }

private:
    // Usable once init has run, and refers to the folder of the current test.
    QTemporaryDir& folder() { return *dir_; }

    // A source whose pixels cannot be decoded gives no thumbnail and writes no file.
    void verifyUndecodable(const ImageProbe::Source& source)
    {
        // A failed check returns from this helper but not from the test that called it; Qt Test
        // still records the failure.
        QVERIFY(!ImageProbe::thumbnail(source, 360, 0));
        const QString target = folder().filePath(u"thumb.jpg"_s);
        QVERIFY(!ImageProbe::writeThumbnail(source, target));
        // The folder is new for each test, so a file found here could only come from the refused
        // call.
        QVERIFY(!QFileInfo::exists(target));
    }

    // Held by pointer so that init can put a new folder in its place; the last one goes with the
    // test object.
    std::unique_ptr<QTemporaryDir> dir_;
};

VIREKO_TEST(ImageProbeTest)
#include "ImageProbeTest.moc"
