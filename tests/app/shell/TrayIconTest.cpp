// The tray icon's drawing at 1× and 2×, with and without the update dot, against small golden images.
#include "app/shell/TrayIcon.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QtTest>

using namespace vireko;

namespace {

// Alpha at a point of the 18 × 18 y-down design, read at the image's own scale.
int alphaAt(const QImage& image, qreal x, qreal y)
{
    const qreal r = image.devicePixelRatio();
    return qAlpha(image.pixel(int(x * r), int(y * r)));
}

}  // namespace

class TrayIconTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void golden_data()
    {
        QTest::addColumn<bool>("dot");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain 1x") << false << 1.0 << "tray-plain-1x.png";
        QTest::newRow("plain 2x") << false << 2.0 << "tray-plain-2x.png";
        QTest::newRow("update 1x") << true << 1.0 << "tray-update-1x.png";
        QTest::newRow("update 2x") << true << 2.0 << "tray-update-2x.png";
    }
    void golden()
    {
        QFETCH(bool, dot);
        QFETCH(qreal, ratio);
        QFETCH(QString, file);
        const QImage image = TrayIcon::render(dot, ratio, Qt::black);
        QCOMPARE(image.size(), QSize(qRound(18 * ratio), qRound(18 * ratio)));
        QCOMPARE(image.devicePixelRatio(), ratio);
        if (qEnvironmentVariableIsSet("VIREKO_WRITE_GOLDEN")) image.save(test::fixture(file));
        const QImage golden =
            QImage(test::fixture(file)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(golden.size(), image.size());
        int worst = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                worst = std::max(worst, std::abs(qAlpha(image.pixel(x, y)) - qAlpha(golden.pixel(x, y))));
        QVERIFY2(worst <= 8, qPrintable(QStringLiteral("alpha differs by %1").arg(worst)));
    }

    void shape_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("1x") << 1.0;
        QTest::newRow("2x") << 2.0;
    }
    void shape()
    {
        // What the drawing must show, independent of the golden files.
        QFETCH(qreal, ratio);
        const QImage plain = TrayIcon::render(false, ratio, Qt::black);
        const QImage update = TrayIcon::render(true, ratio, Qt::black);
        const auto filled = [](const QImage& image, qreal x, qreal y) { return alphaAt(image, x, y) >= 200; };
        const auto clear = [](const QImage& image, qreal x, qreal y) { return alphaAt(image, x, y) <= 40; };
        QVERIFY(clear(plain, 0.4, 9));         // outside the frame
        QVERIFY(filled(plain, 2.5, 9));        // the frame's left side
        QVERIFY(filled(plain, 9, 5));          // the filled upper part
        QVERIFY(clear(plain, 9, 12.5));        // below the sagging edge, inside the frame
        QVERIFY(clear(plain, 3.5, 10.5));      // the edge is higher at the sides …
        QVERIFY(filled(plain, 9, 9.6));        // … than in the middle
        QVERIFY(filled(plain, 9, 15.5));       // the frame's bottom
        QVERIFY(filled(update, 14.75, 3.25));  // the dot's centre
        QVERIFY(clear(update, 10.6, 3.5));     // the gap around the dot …
        QVERIFY(filled(plain, 10.6, 3.5));     // … which the plain icon fills
        QVERIFY(filled(update, 2.5, 9));       // the rest stays
    }

    void colour()
    {
        const QImage white = TrayIcon::render(false, 1, Qt::white);
        const QRgb filled = white.pixel(9, 5);
        QCOMPARE(qAlpha(filled), 255);
        QCOMPARE(qRed(filled), 255);
        const QIcon icon = TrayIcon::icon(true, Qt::red);
        QCOMPARE(icon.availableSizes().size(), 2);
    }
};

VIREKO_TEST(TrayIconTest)
#include "TrayIconTest.moc"
