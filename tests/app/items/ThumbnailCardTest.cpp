// Card geometry and what a rendered card shows: the badge only for comparable versions, the ring when
// selected, the symbol without a picture, the drag bitmap's size and crop.
#include "app/items/QtDragOut.h"
#include "app/items/ThumbnailCard.h"
#include "tests/support/TestRegistry.h"

#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;

namespace vireko {

namespace {

// The count includes the item itself, so 3 puts two default entries in the list and 1 leaves it
// empty.
ShelfItem item(ShelfItemKind kind, int versions = 1)
{
    ShelfItem made;
    made.id = u"a1"_s;
    made.kind = kind;
    made.title = u"Sketch"_s;
    made.fileURL = QUrl::fromLocalFile(u"/tmp/sketch.png"_s);
    if (versions > 1) made.versions = QList<ItemVersion>(versions - 1);
    return made;
}

// Draws at one pixel per card unit, so the tests can use card coordinates directly as pixel
// positions. The transparent fill matters because a fresh QImage holds undefined pixels. The ring
// is painted after the card and so lies on top of it.
QImage render(const ShelfItem& shown, const QImage& picture, ThumbnailCard::Look look, bool ring = false)
{
    QImage out(112, 84, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    ThumbnailCard::paint(p, shown, QSizeF(112, 84), picture, look);
    if (ring) ThumbnailCard::paintRing(p, QSizeF(112, 84), QColor(0, 0, 255));
    return out;
}

// The default size is exactly twice the 112 by 84 card, so the picture fills it without cropping,
// and a single colour makes any sampled pixel predictable.
QImage plain(QColor colour, int w = 224, int h = 168)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

}  // namespace

class ThumbnailCardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void symbolSize_data()
    {
        QTest::addColumn<QSizeF>("card");
        QTest::addColumn<double>("side");
        // 21.84 equals 84 × 0.26. The same factor on 106 would give 27.56, so the next row
        // exercises the limit of 22.
        QTest::newRow("card") << QSizeF(112, 84) << 21.84;
        QTest::newRow("cell at the maximum") << QSizeF(141, 106) << 22.0;
    }
    void symbolSize()
    {
        QFETCH(QSizeF, card);
        QFETCH(double, side);
        QVERIFY(qFuzzyCompare(ThumbnailCard::symbolSize(card), side));
    }

    void imageFillsAndCrops_data()
    {
        QTest::addColumn<QSizeF>("image");
        QTest::addColumn<QRectF>("rect");
        // The larger of the two scales wins: max(112/400, 84/100) = 0.84 gives 336 by 84, and
        // centring puts x at (112 - 336) / 2 = -112. The tall row scales by 1.12 to 112 by 448,
        // with y at (84 - 448) / 2 = -182.
        QTest::newRow("wide is cut left and right") << QSizeF(400, 100) << QRectF(-112, 0, 336, 84);
        QTest::newRow("tall is cut top and bottom") << QSizeF(100, 400) << QRectF(0, -182, 112, 448);
        QTest::newRow("same shape fits") << QSizeF(224, 168) << QRectF(0, 0, 112, 84);
        // A zero width has no usable scale, so the expected result is a null rectangle.
        QTest::newRow("no size") << QSizeF(0, 10) << QRectF();
    }
    void imageFillsAndCrops()
    {
        QFETCH(QSizeF, image);
        QFETCH(QRectF, rect);
        QCOMPARE(ThumbnailCard::imageRect(image, QSizeF(112, 84)), rect);
    }

    void badgesAndDot()
    {
        QCOMPARE(ThumbnailCard::kindBadgeRect(), QRectF(5, 5, 20, 20));
        // The dot's right edge is at 99 + 7 = 106, which leaves 6 to the card edge, the same as
        // above it.
        QCOMPARE(ThumbnailCard::dotRect(QSizeF(112, 84)), QRectF(99, 6, 7, 7));
        QVERIFY(ThumbnailCard::versionBadgeRect(12).width() > ThumbnailCard::versionBadgeRect(3).width());
        QCOMPARE(ThumbnailCard::versionBadgeRect(3).height(), 20.0);
        // Image items have no kind symbol, and renderedBadges relies on this when it expects bare
        // picture at the badge position.
        QVERIFY(ThumbnailCard::badgeSymbol(ShelfItemKind::image).isEmpty());
        QCOMPARE(ThumbnailCard::badgeSymbol(ShelfItemKind::pdf),
                 ThumbnailCard::cardSymbol(ShelfItemKind::pdf));
        // Every kind has a distinct picture that loads.
        QSet<QString> seen;
        for (ShelfItemKind kind : allShelfItemKinds) {
            QVERIFY(QFile::exists(ThumbnailCard::cardSymbol(kind)));
            seen.insert(ThumbnailCard::cardSymbol(kind));
        }
        // Two kinds sharing a path would collapse into one set entry and make the set smaller than
        // the list of kinds.
        QCOMPARE(seen.size(), qsizetype(allShelfItemKinds.size()));
    }

    void titleCapsule()
    {
        // Starts as the opposite of the expected answer, so the check proves that the call writes
        // the flag even when nothing is cut.
        bool cut = true;
        const QRectF shortOne = ThumbnailCard::titleCapsule(u"a.png"_s, QSizeF(141, 106), &cut);
        QVERIFY(!cut);
        QCOMPARE(shortOne.x(), 5.0);
        // The capsule ends 5 above the card's bottom edge: 106 - 5 = 101.
        QCOMPARE(shortOne.bottom(), 101.0);
        QVERIFY(shortOne.width() < 60);
        const QRectF longOne = ThumbnailCard::titleCapsule(
            u"a-very-long-title-that-cannot-fit-the-card.png"_s, QSizeF(141, 106), &cut);
        QVERIFY(cut);
        QCOMPARE(longOne.width(), 141.0 - 10);
    }

    // The version badge belongs to the tile node; the card keeps the kind badge for other kinds only.
    void renderedBadges()
    {
        const QImage red = plain(Qt::red);
        // The centre of the 20 by 20 badge rectangle that starts at (5, 5).
        const QPoint badge(15, 15);
        ThumbnailCard::Look look;
        const QImage image = render(item(ShelfItemKind::image), red, look);
        QCOMPARE(QColor(image.pixel(badge)).name(), QColor(Qt::red).name());
        const QImage pdf = render(item(ShelfItemKind::pdf), red, look);
        QVERIFY(QColor(pdf.pixel(badge)).red() < 200);  // the dark badge ground
        // An image has no kind badge, so a dark pixel here must come from the version badge.
        look.showsVersions = true;
        const QImage versions = render(item(ShelfItemKind::image, 3), red, look);
        QVERIFY(QColor(versions.pixel(badge)).red() < 200);
    }

    void renderedRingAndDot()
    {
        const QImage green = plain(Qt::green);
        ThumbnailCard::Look look;
        const QImage plainCard = render(item(ShelfItemKind::image), green, look);
        const QImage ringed = render(item(ShelfItemKind::image), green, look, true);
        // One pixel below the top edge and halfway across, clear of the corners. Pure green has no
        // blue, so blue in the ringed render comes from the ring.
        QCOMPARE(QColor(plainCard.pixel(56, 1)).green(), 255);
        QCOMPARE(QColor(ringed.pixel(56, 1)).blue(), 255);
        QCOMPARE(QColor(ringed.pixel(56, 42)), QColor(plainCard.pixel(56, 42)));  // the middle is untouched
        look.dot = true;
        const QImage dotted = render(item(ShelfItemKind::image), green, look);
        // This point lies inside the dot rectangle, x 99 to 106 and y 6 to 13. The green picture
        // has no red of its own.
        QVERIFY(QColor(dotted.pixel(102, 9)).red() > 150);
    }

    void symbolWithoutPicture()
    {
        const QImage card = render(item(ShelfItemKind::video), QImage(), {});
        const QImage other = render(item(ShelfItemKind::audio), QImage(), {});
        // Light pixels in the middle: the symbol; and a different one per kind.
        int light = 0;
        // A 24 by 24 window centred on (56, 42), just large enough for the 21.84 symbol. The alpha
        // test keeps nearly transparent pixels from counting as light.
        for (int y = 30; y < 54; ++y)
            for (int x = 44; x < 68; ++x)
                light += qAlpha(card.pixel(x, y)) > 60 && QColor(card.pixel(x, y)).lightness() > 80;
        QVERIFY(light > 10);
        QVERIFY(card.copy(44, 30, 24, 24) != other.copy(44, 30, 24, 24));
    }

    void dragBitmap()
    {
        const QImage bitmap = ThumbnailCard::bitmap(item(ShelfItemKind::image), QSizeF(112, 84),
                                                    plain(Qt::blue), false, false, 16, 1);
        // A margin of 16 on every side: 112 + 32 = 144 and 84 + 32 = 116. The card therefore ends
        // at y = 100, and the shadow sample at 108 is 8 below it.
        QCOMPARE(bitmap.size(), QSize(144, 116));
        QCOMPARE(qAlpha(bitmap.pixel(0, 0)), 0);     // the margin stays clear at the corner
        QVERIFY(qAlpha(bitmap.pixel(72, 108)) > 0);  // the shadow below the card
        QCOMPARE(QColor(bitmap.pixel(72, 58)).blue(), 255);
    }

    void dragPictureFallbacks_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSizeF>("shown");
        QTest::newRow("large fits into 120") << QSize(512, 256) << QSizeF(120, 60);
        QTest::newRow("small is not enlarged") << QSize(40, 30) << QSizeF(40, 30);
        QTest::newRow("no picture") << QSize() << QSizeF(64, 64);
    }
    void dragPictureFallbacks()
    {
        QFETCH(QSize, image);
        QFETCH(QSizeF, shown);
        const QImage fallback = image.isEmpty() ? QImage() : plain(Qt::gray, image.width(), image.height());
        // A pending lift for another item is not used.
        DragLift::Pending other{u"b"_s, QPointF(1, 1), QSizeF(), [] { return plain(Qt::red, 10, 10); }};
        // The ids differ, so the result must come from the fallback and not from the red 10 by 10
        // lift.
        const auto picture = QtDragOut::picture(other, u"a1"_s, fallback);
        // The row without a picture checks only the hot spot, the middle of a 64 by 64 area.
        if (!fallback.isNull()) QCOMPARE(picture.image.deviceIndependentSize(), shown);
        QCOMPARE(picture.hotSpot, QPoint(int(shown.width() / 2), int(shown.height() / 2)));
    }

    void dragPictureFromLift()
    {
        DragLift::Pending lift{u"a1"_s, QPointF(20, 10), QSizeF(4, -2),
                               [] { return plain(Qt::red, 144, 116); }};
        const auto picture = QtDragOut::picture(lift, u"a1"_s, QImage());
        QCOMPARE(picture.image.size(), QSize(144, 116));
        // The hot spot is the grab point plus the lift's offset plus the bitmap margin of 16,
        // giving (40, 24).
        QCOMPARE(picture.hotSpot, QPoint(20 + 4 + 16, 10 - 2 + 16));
        // A lift that draws nothing falls back.
        DragLift::Pending empty{u"a1"_s, QPointF(20, 10), QSizeF(), [] { return QImage(); }};
        // The id matches but the drawn image is null, and so is the fallback, which leaves the
        // same (32, 32) as the row without a picture.
        QCOMPARE(QtDragOut::picture(empty, u"a1"_s, QImage()).hotSpot, QPoint(32, 32));
    }
};

VIREKO_TEST(ThumbnailCardTest)

}  // namespace vireko

#include "ThumbnailCardTest.moc"
