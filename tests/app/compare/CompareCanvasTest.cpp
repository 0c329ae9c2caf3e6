// The compare canvases as pixels: the difference of two versions, the wipe's split, the common placement.
#include "app/compare/CompareCanvas.h"
#include "tests/app/compare/CompareFixtures.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

// Two versions put through the real load path, for the tests to hand to the canvas functions. The
// decoder stands before the state, which keeps its address, so it is built first and destroyed
// last.
struct Pair {
    test::PictureDecoder decoder;
    CompareState state{&decoder};
    CompareCanvas::Pictures pictures;

    Pair(const QImage& earlier, const QImage& shown)
    {
        const QUrl a = QUrl::fromLocalFile(u"/v/a.png"_s);
        const QUrl b = QUrl::fromLocalFile(u"/v/b.png"_s);
        decoder.add(a, earlier);
        decoder.add(b, shown);
        // The decoder calls back inside decode(), so the decoded images are in the state when
        // load() returns. sync() has to come after it, or there would be nothing to take over.
        state.load({{0, a, Date(1), {}, {}}, {1, b, Date(2), {}, {}}}, std::nullopt, 4000);
        pictures.sync(state.images());
    }
};

// A picture with structure, so that misplacement would show in the difference.
QImage pattern(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // Each step right changes red by 7 and each step down changes green by 13, modulo 256, so a
    // picture placed one pixel off differs almost everywhere.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, ((x + y) * 5) % 256));
    return image;
}

int brightest(const QImage& image, const QRect& within)
{
    // The largest single channel value in the rectangle, so 0 means that every pixel is pure
    // black. Alpha is not looked at.
    int most = 0;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            most = std::max({most, qRed(p), qGreen(p), qBlue(p)});
        }
    return most;
}

}  // namespace

class CompareCanvasTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void differenceOfIdenticalImagesIsBlack()
    {
        Pair pair(pattern(120, 90), pattern(120, 90));
        const QRectF area(0, 0, 144, 114);  // 12 padding: the pictures land at scale 1
        const QImage layer = CompareCanvas::differenceLayer(pair.state, pair.pictures, area, 1);
        QCOMPARE(layer.size(), QSize(144, 114));
        QCOMPARE(brightest(layer, layer.rect()), 0);
    }

    void differenceLightsOnlyTheChangedPixel()
    {
        QImage changed = pattern(120, 90);
        // The pattern holds (24, 134, 94) here: 280, 390 and 350 modulo 256. Against white that
        // leaves a difference of (231, 121, 161), well over the 100 asked for below.
        changed.setPixel(40, 30, qRgb(255, 255, 255));
        Pair pair(pattern(120, 90), changed);
        const QImage layer =
            CompareCanvas::differenceLayer(pair.state, pair.pictures, QRectF(0, 0, 144, 114), 1);
        // The changed pixel, offset by the padding.
        QVERIFY(brightest(layer, QRect(52, 42, 1, 1)) > 100);
        // Works on a copy and blacks out the 3 x 3 block around (52, 42), so light spilling into a
        // direct neighbour is allowed but anything further out fails.
        QImage rest = layer.convertToFormat(QImage::Format_RGB32);
        for (int y = 41; y <= 43; ++y)
            for (int x = 51; x <= 53; ++x)
                rest.setPixel(x, y, qRgb(0, 0, 0));
        QCOMPARE(brightest(rest, rest.rect()), 0);
    }

    void differenceIsPerChannel()
    {
        Pair pair(test::filled(100, 50, QColor(200, 100, 50)), test::filled(100, 50, QColor(50, 100, 250)));
        const QImage layer =
            CompareCanvas::differenceLayer(pair.state, pair.pictures, QRectF(0, 0, 124, 74), 1);
        // The centre pixel, channel by channel: |200 - 50| = 150, |100 - 100| = 0, |50 - 250| =
        // 200. A difference of lightness alone would give a grey.
        QCOMPARE(QColor(layer.pixel(62, 37)), QColor(150, 0, 200));
        // Outside the pictures the ground stays black.
        QCOMPARE(QColor(layer.pixel(3, 3)), QColor(Qt::black));
    }

    void wipeShowsTheEarlierVersionLeftOfTheDivider()
    {
        Pair pair(test::filled(200, 100, Qt::red), test::filled(200, 100, Qt::blue));
        // The fraction is of the whole area and not of the picture: 0.25 x 224 = 56, where a
        // quarter of the 200 wide picture would end at 62.
        pair.state.setWipe(0.25);
        QImage canvas(224, 124, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::black);
        {
            // The painter ends with this block, before the pixels are read.
            QPainter p(&canvas);
            CompareCanvas::paintWipe(p, QRectF(0, 0, 224, 124), pair.state, pair.pictures);
        }
        // The divider sits at 56; the capsules cover the top corners, the handle the middle.
        QCOMPARE(QColor(canvas.pixel(30, 100)), QColor(Qt::red));
        QCOMPARE(QColor(canvas.pixel(80, 100)), QColor(Qt::blue));
        QCOMPARE(QColor(canvas.pixel(200, 100)), QColor(Qt::blue));
        QCOMPARE(QColor(canvas.pixel(56, 100)), QColor(Qt::white));
    }

    void pairOfDifferentSizesSharesOneScale()
    {
        // Fitted alone, the second picture would scale by 0.6 to 300 x 300. Sharing 0.4 makes it
        // 200 x 200, centred in the 400 wide box at 12 + (400 - 200) / 2 = 112.
        Pair pair(test::filled(1000, 500, Qt::red), test::filled(500, 500, Qt::blue));
        const auto rects = CompareCanvas::overlayRects(pair.state, QRectF(0, 0, 424, 324));
        QVERIFY(rects);
        // 1000 x 500 and 500 x 500 in a 400 x 300 box: the common size 1000 x 500 scales by 0.4.
        QCOMPARE(rects->a, Rect(12, 62, 400, 200));
        QCOMPARE(rects->b, Rect(112, 62, 200, 200));
    }

    void largeReductionsAreSmooth()
    {
        // A one-pixel checkerboard shown at a quarter of its size must turn an even grey, not a pattern.
        QImage board(400, 400, QImage::Format_RGB32);
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 400; ++x)
                board.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        Pair pair(board, board);
        QImage canvas(124, 124, QImage::Format_ARGB32_Premultiplied);
        // Red has a grey value of 87, outside the 24 allowed around 128, so an area left unpainted
        // fails as well.
        canvas.fill(Qt::red);
        {
            QPainter p(&canvas);
            CompareCanvas::paintStep(p, QRectF(0, 0, 124, 124), pair.state, pair.pictures);
        }
        // The samples stay at least 8 pixels inside the picture, which covers 12 to 111, clear of
        // its edges. Taking single source pixels would give 0 or 255 here, far from 128.
        for (int y = 20; y < 104; y += 7)
            for (int x = 20; x < 104; x += 5)
                QVERIFY2(std::abs(qGray(canvas.pixel(x, y)) - 128) < 24, "uneven");
    }

    void fittingKeepsTheAspectAndThePadding()
    {
        // The box is 200 x 200 after the padding; the width limits the scale to 0.5, and the 50
        // high result is centred at 12 + 75 = 87.
        QCOMPARE(CompareCanvas::fitted(QSizeF(400, 100), QRectF(0, 0, 224, 224)), QRectF(12, 87, 200, 50));
        // Small pictures are enlarged too: 10 x 10 grows tenfold to the 100 wide box.
        QCOMPARE(CompareCanvas::fitted(QSizeF(10, 10), QRectF(0, 0, 124, 224)), QRectF(12, 62, 100, 100));
        // Twice 12 is more than 20, so no room is left and the result is a null rectangle.
        QVERIFY(CompareCanvas::fitted(QSizeF(10, 10), QRectF(0, 0, 20, 20)).isNull());
    }

    void picturesRoundTrip()
    {
        QImage image(3, 2, QImage::Format_ARGB32);
        image.fill(QColor(10, 20, 30, 255));
        // The last pixel of the last row in a picture that is not square, so swapped sides or a
        // wrong row length would show.
        image.setPixel(2, 1, qRgba(200, 100, 0, 255));
        const CompareImage pixels = CompareCanvas::fromQImage(image);
        QVERIFY(pixels.isValid());
        const QImage back = CompareCanvas::toQImage(pixels);
        QCOMPARE(QColor(back.pixel(2, 1)), QColor(200, 100, 0));
        QCOMPARE(QColor(back.pixel(0, 0)), QColor(10, 20, 30));
    }
};

VIREKO_TEST(CompareCanvasTest)
#include "CompareCanvasTest.moc"
