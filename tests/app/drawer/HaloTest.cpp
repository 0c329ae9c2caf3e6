// The glow: one cached image per distinct glow, the full flush at the 25th, an alpha that falls away from the
// lit shape, the thin line's core, and the rest line's accent copy.
#include "app/canvas/PainterPath.h"
#include "app/canvas/ShelfStyle.h"
#include "app/drawer/Halo.h"
#include "tests/support/TestRegistry.h"

#include <QPainter>
#include <QtTest>

using namespace vireko;

namespace {

Halo capsuleHalo(const QRectF& rect, double spread = 1)
{
    return Halo{QStringLiteral("Capsule"), [](const QRectF& r) { return capsulePath(r); }, rect,
                Motion::glowLook(GlowStrength::balanced), true, 1, spread};
}

QImage canvasImage()
{
    QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

}  // namespace

class HaloTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { HaloCache::shared().clear(); }

    void equalKeysShareOneImage()
    {
        QImage image = canvasImage();
        QPainter p(&image);
        const int before = HaloCache::shared().renders();
        capsuleHalo(QRectF(100, 50, 160, 3)).paint(p);
        // Swelling draws the same image scaled.
        capsuleHalo(QRectF(100, 50, 160, 3), 1.35).paint(p);
        // Another shape of the same kind with the same box shares it too.
        Halo other = capsuleHalo(QRectF(100, 50, 160, 3));
        other.shape = [](const QRectF& r) {
            QPainterPath path;
            path.addRect(r);
            return path;
        };
        other.paint(p);
        QCOMPARE(HaloCache::shared().size(), 1);
        QCOMPARE(HaloCache::shared().renders() - before, 1);
        // Another kind of shape, or another scale of the display, is another glow.
        other.shapeName = QStringLiteral("Square");
        other.paint(p);
        QCOMPARE(HaloCache::shared().size(), 2);
        QVERIFY(capsuleHalo(QRectF(100, 50, 160, 3)).key(1) != capsuleHalo(QRectF(100, 50, 160, 3)).key(2));
    }

    void keyRoundsTheRadiusToHalfPoints()
    {
        Halo a = capsuleHalo(QRectF(0, 0, 160, 3));
        a.strength.radius = 16.2;
        Halo b = a;
        b.strength.radius = 15.9;
        QCOMPARE(a.key(1), b.key(1));
        QCOMPARE(a.key(1).radius, 16.0);
        b.strength.radius = 16.3;
        QCOMPARE(b.key(1).radius, 16.5);
        // Negative zero and zero are one key.
        HaloCache::Key z = a.key(1), n = a.key(1);
        z.outline[0] = 0.0;
        n.outline[0] = -0.0;
        QCOMPARE(qHash(z), qHash(n));
    }

    void theTwentyFifthGlowEmptiesTheCache()
    {
        QImage image = canvasImage();
        QPainter p(&image);
        for (int i = 0; i < HaloCache::limit; ++i) capsuleHalo(QRectF(10 + i, 50, 160, 3)).paint(p);
        QCOMPARE(HaloCache::shared().size(), 24);
        capsuleHalo(QRectF(10, 50, 160, 3)).paint(p);  // already there: no flush
        QCOMPARE(HaloCache::shared().size(), 24);
        capsuleHalo(QRectF(100, 50, 160, 3)).paint(p);
        QCOMPARE(HaloCache::shared().size(), 1);
    }

    void thinLineHoldsItsCore()
    {
        const Halo halo = capsuleHalo(QRectF(100, 50, 160, 3));
        QCOMPARE(halo.litRect(), QRectF(100, 47, 160, 9));
        Halo surface = halo;
        surface.bare = false;
        QCOMPARE(surface.litRect(), QRectF(100, 50 - 12.5, 160, 28));
        Halo wide = surface;
        wide.rect = QRectF(0, 0, 200, 40);
        QCOMPARE(wide.litRect(), QRectF(0, 0, 200, 40));
    }

    void glowFallsAwayFromTheShape()
    {
        const QRectF lit(100, 0, 200, 32);
        const auto bitmap = GlowImage::render(capsulePath(lit), lit, 16, 2, ShelfStyle::accent());
        QVERIFY(bitmap);
        QCOMPARE(bitmap->frame, QRectF(44, -72, 312, 176));
        QCOMPARE(bitmap->image.size(), QSize(624, 352));
        const QImage& img = bitmap->image;
        // Down from the middle of the shape and sideways from its end, the alpha never rises.
        const int cx = int((200 - 44) * 2);
        const int cy = int((16 + 72) * 2);
        int previous = 256;
        for (int y = cy; y < img.height(); ++y) {
            const int a = qAlpha(img.pixel(cx, y));
            QVERIFY2(a <= previous, qPrintable(QStringLiteral("rises at %1").arg(y)));
            previous = a;
        }
        QVERIFY(qAlpha(img.pixel(cx, cy)) > 200);
        QCOMPARE(qAlpha(img.pixel(cx, img.height() - 1)), 0);
        previous = 256;
        for (int x = cx; x < img.width(); ++x) {
            const int a = qAlpha(img.pixel(x, cy));
            QVERIFY(a <= previous);
            previous = a;
        }
        // Its colour is the accent.
        QVERIFY(std::abs(qRed(img.pixel(cx, cy)) * 255 / std::max(1, qAlpha(img.pixel(cx, cy))) - 217) <= 3);

        QVERIFY(!GlowImage::render(capsulePath(lit), QRectF(), 16, 2, Qt::red));
        QVERIFY(!GlowImage::render(capsulePath(lit), lit, 16, 0, Qt::red));
    }

    void restLineLightsUp()
    {
        auto draw = [](double lit) {
            QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            RestLine::paint(p, capsulePath(QRectF(4, 8, 32, 4)), 1, lit);
            return image.pixel(20, 10);
        };
        QCOMPARE(draw(0), qRgba(255, 255, 255, 255));
        const QRgb full = draw(1);
        QCOMPARE(qRed(full), 217);
        QCOMPARE(qGreen(full), 119);
        const QRgb half = draw(0.5);
        QVERIFY(qGreen(half) > 119 && qGreen(half) < 255);
    }

    // The line's shadow is soft: black, strongest at the line's edge (below 0.3) and fading over a few pixels,
    // not a hard ring.
    void restLineShadowIsSoft()
    {
        // At 2x, where a one-point blur spans a few device pixels.
        QImage image(120, 60, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        RestLine::paint(p, capsulePath(QRectF(10, 12, 40, 4)), 1, 0);
        p.end();
        // The line ends at device row 32; below it the shadow fades row by row.
        const int atEdge = qAlpha(image.pixel(60, 32));
        const int near = qAlpha(image.pixel(60, 33));
        const int far = qAlpha(image.pixel(60, 38));
        QVERIFY2(atEdge > near && near > 0 && far == 0,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(atEdge).arg(near).arg(far)));
        QVERIFY(atEdge < int(0.3 * 255));
        QCOMPARE(qRed(image.pixel(60, 33)), 0);
    }
};

VIREKO_TEST(HaloTest)
#include "HaloTest.moc"
