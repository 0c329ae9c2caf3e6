// Counts as the shelf draws them: monospaced digits whatever the font, fractional font sizes, and the roll
// from one count to the next under its spring.
#include "app/canvas/CountRoll.h"
#include "app/canvas/FrameDriver.h"
#include "app/canvas/ShelfStyle.h"
#include "app/canvas/TabularText.h"
#include "core/motion/Motion.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/views/ManualTimeline.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtTest>

using namespace vireko;

namespace {

QImage drawn(const CountRoll& roll, QSize size = QSize(60, 30))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setPen(Qt::white);
    roll.paint(p, QRectF(QPointF(), QSizeF(size)), Qt::AlignCenter, ShelfStyle::countFont());
    return image;
}

QImage drawnStill(const QString& text, QSize size = QSize(60, 30))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setPen(Qt::white);
    TabularText::draw(p, QRectF(QPointF(), QSizeF(size)), Qt::AlignCenter, ShelfStyle::countFont(), text);
    return image;
}

// The lit rows of an image: the vertical extent of what was drawn.
std::pair<int, int> litRows(const QImage& image)
{
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 40) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return {top, bottom};
}

}  // namespace

class CountTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void digitsTakeOneWidth()
    {
        const QFont& f = ShelfStyle::countFont();
        QCOMPARE(TabularText::width(f, QStringLiteral("1111")), TabularText::width(f, QStringLiteral("8888")));
        QCOMPARE(TabularText::width(f, QStringLiteral("1\u20071")), TabularText::width(f, QStringLiteral("888")));
        // Text between the digits keeps its own advance.
        const QFontMetricsF m(f);
        QCOMPARE(TabularText::width(f, QStringLiteral("99+")),
                 TabularText::width(f, QStringLiteral("99")) + m.horizontalAdvance(QLatin1Char('+')));
    }

    void fractionalSizesStayFractional()
    {
        const QString digits = QStringLiteral("0000000000");
        const auto at = [&](double size) { return TabularText::width(ShelfStyle::font(size, QFont::DemiBold), digits); };
        QVERIFY2(at(4) < at(4.5) && at(4.5) < at(5), qPrintable(QStringLiteral("%1 %2 %3").arg(at(4)).arg(at(4.5)).arg(at(5))));
        // And drawn at that size: the 4.5 px text is narrower on the page than the 5 px one.
        const auto inkWidth = [&](double size) {
            QImage image(200, 20, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            QPainter p(&image);
            p.setPen(Qt::white);
            TabularText::draw(p, QRectF(0, 0, 200, 20), Qt::AlignLeft | Qt::AlignVCenter,
                              ShelfStyle::font(size, QFont::DemiBold), digits);
            p.end();
            int right = 0;
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 200; ++x)
                    if (qGray(image.pixel(x, y)) > 40) right = std::max(right, x);
            return right;
        };
        QVERIFY(inkWidth(4.5) < inkWidth(5));
    }

    void aChangedCountRollsAndSettlesOnTheNewText()
    {
        ManualTimeline time(10);
        FrameDriver driver(time);
        CountRoll roll(driver);
        roll.set(QStringLiteral("9"), Motion::settle());
        // The first text stands at once.
        QVERIFY(!roll.isRolling());
        QCOMPARE(drawn(roll), drawnStill(QStringLiteral("9")));
        const auto rest = litRows(drawn(roll));

        roll.set(QStringLiteral("10"), Motion::settle());
        QVERIFY(roll.isRolling());
        QVERIFY(driver.isRunning());
        time.advance(0.05);
        driver.tick();
        // Mid-roll the old figure has risen above and the new one comes from below: the drawing spans more
        // rows than either text at rest.
        const auto mid = litRows(drawn(roll));
        QVERIFY2(mid.first < rest.first && mid.second > rest.second,
                 qPrintable(QStringLiteral("%1-%2 vs %3-%4").arg(mid.first).arg(mid.second).arg(rest.first).arg(rest.second)));
        for (int i = 0; i < 200 && roll.isRolling(); ++i) {
            time.advance(1.0 / 60);
            driver.tick();
        }
        QVERIFY(!roll.isRolling());
        QCOMPARE(drawn(roll), drawnStill(QStringLiteral("10")));
    }

    void figuresThatStayStandStill()
    {
        ManualTimeline time(10);
        FrameDriver driver(time);
        CountRoll roll(driver);
        roll.set(QStringLiteral("12"), Animation::none());
        roll.set(QStringLiteral("13"), Motion::settle());
        time.advance(0.05);
        driver.tick();
        // The left half (the "1") is drawn exactly as at rest.
        const QImage mid = drawn(roll);
        const QImage still = drawnStill(QStringLiteral("13"));
        const double cell = TabularText::width(ShelfStyle::countFont(), QStringLiteral("0"));
        const int split = int(30 - cell / 2);
        for (int y = 0; y < mid.height(); ++y)
            for (int x = 0; x < split; ++x) QCOMPARE(mid.pixel(x, y), still.pixel(x, y));
        // Without an animation a change is drawn at once.
        roll.set(QStringLiteral("14"), Animation::none());
        QVERIFY(!roll.isRolling());
        QCOMPARE(drawn(roll), drawnStill(QStringLiteral("14")));
    }
};

VIREKO_TEST(CountTextTest)
#include "CountTextTest.moc"
