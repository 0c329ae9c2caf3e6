// A window's stored frame: its text read back, and a saved frame fitted to the screens there are now.
#include "core/settings/WindowFrame.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(QList<QRect>)

class WindowFrameTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QPoint>("topLeft");
        QTest::addColumn<QSize>("content");
        QTest::newRow("plain") << u"40 60 810 700"_s << true << QPoint(40, 60) << QSize(810, 700);
        QTest::newRow("negative corner") << u"-1200 -20 810 660"_s << true << QPoint(-1200, -20) << QSize(810, 660);
        QTest::newRow("three numbers") << u"40 60 810"_s << false << QPoint() << QSize();
        QTest::newRow("a word") << u"40 60 wide 700"_s << false << QPoint() << QSize();
        QTest::newRow("no height") << u"40 60 810 0"_s << false << QPoint() << QSize();
        QTest::newRow("empty") << QString() << false << QPoint() << QSize();
    }
    void text()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QPoint, topLeft);
        QFETCH(QSize, content);
        const auto parsed = WindowFrame::parse(text);
        QCOMPARE(parsed.has_value(), valid);
        if (!valid) return;
        QCOMPARE(parsed->topLeft, topLeft);
        QCOMPARE(parsed->content, content);
        QCOMPARE(WindowFrame::text(*parsed), text);
    }

    void fitted_data()
    {
        QTest::addColumn<QList<QRect>>("areas");
        QTest::addColumn<QPoint>("saved");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("placed");
        const QRect laptop(0, 27, 1440, 873);
        const QRect right(1440, 0, 1920, 1080);
        QTest::newRow("inside stays") << QList<QRect>{laptop} << QPoint(100, 80) << QSize(810, 660)
                                      << QPoint(100, 80);
        QTest::newRow("under the top panel comes down")
            << QList<QRect>{laptop} << QPoint(100, 0) << QSize(810, 660) << QPoint(100, 27);
        QTest::newRow("80 px on the laptop, from a screen now gone")
            << QList<QRect>{laptop} << QPoint(1360, 200) << QSize(810, 660) << QPoint(630, 200);
        QTest::newRow("on no screen: centred on the primary one")
            << QList<QRect>{laptop, right} << QPoint(5000, 3000) << QSize(810, 660) << QPoint(315, 133);
        QTest::newRow("the second screen keeps it")
            << QList<QRect>{laptop, right} << QPoint(2000, 300) << QSize(810, 660) << QPoint(2000, 300);
        QTest::newRow("across two screens goes to the one with more of it")
            << QList<QRect>{laptop, right} << QPoint(1100, 100) << QSize(810, 660) << QPoint(1440, 100);
        QTest::newRow("taller than the screen keeps its top on it")
            << QList<QRect>{laptop} << QPoint(50, -40) << QSize(810, 1000) << QPoint(50, 27);
        QTest::newRow("no screens: as saved") << QList<QRect>{} << QPoint(-7, 9) << QSize(810, 660)
                                              << QPoint(-7, 9);
    }
    void fitted()
    {
        QFETCH(QList<QRect>, areas);
        QFETCH(QPoint, saved);
        QFETCH(QSize, size);
        QFETCH(QPoint, placed);
        QCOMPARE(WindowFrame::fitted(saved, size, areas), placed);
    }
};

VIREKO_TEST(WindowFrameTest)
#include "WindowFrameTest.moc"
