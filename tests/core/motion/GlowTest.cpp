// The glow's pieces that need no window: the three-box blur against the Gaussian it stands for, the bloom
// oval, the swell factors and the glow bitmap's frame.
#include "core/motion/AlphaBlur.h"
#include "core/motion/GlowGeometry.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>
#include <cmath>
#include <vector>

using namespace vireko;

namespace {

double normalCdf(double x)
{
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

// The share of a solid block [from, to] (whole pixels) that a Gaussian of sigma spreads onto pixel x.
double blockShare(int x, int from, int to, double sigma)
{
    return normalCdf((to + 0.5 - x) / sigma) - normalCdf((from - 0.5 - x) / sigma);
}

bool near(double a, double b, double tolerance = 1e-9)
{
    return std::abs(a - b) <= tolerance;
}

}  // namespace

Q_DECLARE_METATYPE(vireko::Rect)

class GlowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void boxWidthsMatchTheVariance_data()
    {
        QTest::addColumn<double>("sigma");
        for (double s : {0.6, 1.0, 2.5, 4.0, 7.2, 14.4, 32.0}) QTest::newRow(qPrintable(QString::number(s))) << s;
    }
    void boxWidthsMatchTheVariance()
    {
        QFETCH(double, sigma);
        const auto widths = AlphaBlur::boxWidths(sigma);
        double variance = 0;
        for (int w : widths) {
            QCOMPARE(w % 2, 1);
            variance += (w * w - 1) / 12.0;
        }
        // Whole odd widths come within one step of the Gaussian's variance.
        QVERIFY2(std::abs(std::sqrt(variance) - sigma) < 0.5, qPrintable(QString::number(std::sqrt(variance))));
    }

    void unusableSigmaLeavesTheBufferAlone()
    {
        for (double sigma : {0.0, -3.0, std::nan(""), double(INFINITY)}) {
            std::vector<std::uint8_t> buffer(25, 0);
            buffer[12] = 255;
            AlphaBlur::blur(buffer.data(), 5, 5, 5, sigma);
            QCOMPARE(int(buffer[12]), 255);
            QCOMPARE(int(buffer[11]), 0);
        }
    }

    void blurFollowsTheGaussian_data()
    {
        QTest::addColumn<double>("sigma");
        QTest::addColumn<int>("block");
        QTest::newRow("small glow") << 3.0 << 5;
        QTest::newRow("core band") << 7.2 << 21;
        QTest::newRow("bloom") << 16.0 << 31;
        QTest::newRow("dot") << 5.0 << 1;
    }
    void blurFollowsTheGaussian()
    {
        QFETCH(double, sigma);
        QFETCH(int, block);
        // A solid block in the middle of a buffer wide enough for the blur to fade out; the rows are padded
        // so the stride differs from the width.
        const int size = block + int(std::ceil(sigma * 8)) * 2 + 1;
        const int stride = size + 7;
        std::vector<std::uint8_t> buffer(std::size_t(stride) * size, 0);
        const int from = (size - block) / 2;
        const int to = from + block - 1;
        for (int y = from; y <= to; ++y)
            for (int x = from; x <= to; ++x) buffer[std::size_t(y) * stride + x] = 255;
        AlphaBlur::blur(buffer.data(), size, size, stride, sigma);

        double worst = 0;
        double mass = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const double expected = 255 * blockShare(x, from, to, sigma) * blockShare(y, from, to, sigma);
                const double got = buffer[std::size_t(y) * stride + x];
                worst = std::max(worst, std::abs(got - expected));
                mass += got;
                // The padding past each row stays untouched.
                if (x == size - 1) QCOMPARE(int(buffer[std::size_t(y) * stride + size]), 0);
            }
        // Three boxes stand for the Gaussian to within a few levels of 255, and keep its total.
        QVERIFY2(worst <= 6, qPrintable(QStringLiteral("worst difference %1").arg(worst)));
        QVERIFY(std::abs(mass - 255.0 * block * block) < 0.02 * 255.0 * block * block + 255);
    }

    void blurFallsOffMonotonically()
    {
        const int size = 121;
        std::vector<std::uint8_t> buffer(size * size, 0);
        for (int y = 55; y < 66; ++y)
            for (int x = 55; x < 66; ++x) buffer[y * size + x] = 255;
        AlphaBlur::blur(buffer.data(), size, size, size, 9);
        for (int x = 61; x < size; ++x) QVERIFY(buffer[60 * size + x] <= buffer[60 * size + x - 1]);
        for (int y = 61; y < size; ++y) QVERIFY(buffer[y * size + 60] <= buffer[(y - 1) * size + 60]);
        QCOMPARE(int(buffer[60 * size + size - 1]), 0);
    }

    void bloomOval_data()
    {
        QTest::addColumn<Rect>("around");
        QTest::addColumn<double>("radius");
        QTest::addColumn<Rect>("expected");
        QTest::newRow("wide") << Rect(0, 0, 100, 20) << 10.0 << Rect(-5, -15, 110, 50);
        QTest::newRow("tall") << Rect(0, 0, 20, 100) << 10.0 << Rect(-15, -5, 50, 110);
        QTest::newRow("square counts as wide") << Rect(0, 0, 10, 10) << 2.0 << Rect(-1, -3, 12, 16);
        QTest::newRow("negative radius") << Rect(3, 4, 100, 20) << -4.0 << Rect(3, 4, 100, 20);
    }
    void bloomOval()
    {
        QFETCH(Rect, around);
        QFETCH(double, radius);
        QFETCH(Rect, expected);
        QCOMPARE(GlowGeometry::bloomOval(around, radius), expected);
    }

    void spreadScale()
    {
        const Size none = GlowGeometry::spreadScale(1, Rect(0, 0, 200, 32), 16);
        QCOMPARE(none.width, 1.0);
        QCOMPARE(none.height, 1.0);
        // Bloom 216 × 80, half extents with the blur 124 and 56: the short axis swells fully.
        const Size s = GlowGeometry::spreadScale(1.35, Rect(0, 0, 200, 32), 16);
        QVERIFY(near(s.width, 1 + 0.35 * 56 / 124));
        QVERIFY(near(s.height, 1.35));
        const Size flat = GlowGeometry::spreadScale(1.2, Rect(0, 0, 0, 0), 0);
        QCOMPARE(flat.width, 1.2);
        QCOMPARE(flat.height, 1.2);
    }

    void imageLayout()
    {
        const auto layout = GlowImage::layout(Rect(110, 0, 180, 32), Rect(100, 0, 200, 32), 16, 2);
        QVERIFY(layout);
        QCOMPARE(layout->bloom, Rect(92, -24, 216, 80));
        QCOMPARE(layout->frame, Rect(44, -72, 312, 176));
        QCOMPARE(layout->pixelWidth, 624);
        QCOMPARE(layout->pixelHeight, 352);
        QVERIFY(near(layout->coreBlur, 28.8));
        QVERIFY(near(layout->bloomBlur, 64));

        // Without a radius the frame is the whole-point union of the lit rectangle and the path's box.
        const auto tight = GlowImage::layout(Rect(0.5, -2.5, 10, 4), Rect(0, 0, 20, 3), 0, 1);
        QVERIFY(tight);
        QCOMPARE(tight->frame, Rect(0, -3, 20, 6));

        QVERIFY(!GlowImage::layout(Rect(0, 0, 1, 1), Rect(0, 0, 0, 10), 16, 2));
        QVERIFY(!GlowImage::layout(Rect(0, 0, 1, 1), Rect(0, 0, 10, 10), 16, 0));
        QVERIFY(!GlowImage::layout(Rect(0, 0, 1, 1), Rect(0, 0, 10, 10), INFINITY, 1));
    }
};

VIREKO_TEST(GlowTest)
#include "GlowTest.moc"
