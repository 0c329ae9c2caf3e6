// The deck's lengths, card places and drawn cards, and the strip's estimates of decks not laid out.
#include "core/views/DeckLayout.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;

// These tests compare the numbers DeckLayout computes with fixed values: the deck's length, its
// frame, the place of each card, how many cards are drawn and the metrics handed to StripWindow. A
// layout is made from a single flag for the vertical direction and a new one is built for each
// check, so no test depends on another. Spread runs from 0 for a stacked deck to 1 for a fanned
// one, and values between are blended in proportion.
class DeckLayoutTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lengths_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("spread");
        QTest::addColumn<double>("expected");
        // A card is 112 long across and 128 down, with a gap of 8 when fanned. Five fanned cards
        // take 5 * 112 + 4 * 8 = 592 across and 5 * 128 + 4 * 8 = 672 down.
        QTest::newRow("5 stacked across") << false << 5 << 0.0 << 117.0;
        QTest::newRow("5 fanned across") << false << 5 << 1.0 << 592.0;
        QTest::newRow("5 stacked down") << true << 5 << 0.0 << 148.0;
        QTest::newRow("5 fanned down") << true << 5 << 1.0 << 672.0;
        QTest::newRow("1 fanned across") << false << 1 << 1.0 << 112.0;
        QTest::newRow("1 fanned down") << true << 1 << 1.0 << 128.0;
        // Three stacked cards are as long as five, 117, and fanned they take 3 * 112 + 2 * 8 =
        // 352. Half spread is the mean, 234.5.
        QTest::newRow("3 half spread across") << false << 3 << 0.5 << (117.0 + 352.0) / 2;
    }
    void lengths()
    {
        QFETCH(bool, vertical);
        QFETCH(int, count);
        QFETCH(double, spread);
        QFETCH(double, expected);
        QCOMPARE(DeckLayout{vertical}.length(count, spread), expected);
    }

    void frameKeepsTheCardAcross()
    {
        // The deck's length is the width in a horizontal layout and the height in a vertical one;
        // the other side is the card's own measure.
        QCOMPARE(DeckLayout{false}.frame(5, 0), (Size{117, 84}));
        QCOMPARE(DeckLayout{true}.frame(5, 1), (Size{171, 672}));
    }

    void cards_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("spread");
        QTest::addColumn<bool>("lifted");
        QTest::addColumn<double>("along");
        QTest::addColumn<double>("against");
        QTest::addColumn<double>("degrees");
        QTest::addColumn<double>("brightness");
        QTest::addColumn<bool>("hits");
        QTest::newRow("top stacked") << false << 0 << 0.0 << false << 0.0 << 0.0 << 0.0 << 0.0 << true;
        QTest::newRow("behind stacked") << false << 1 << 0.0 << false << 5.0 << -2.0 << 2.5 << 0.0 << false;
        // Card 4 has the same place and tilt as card 1, so the stack does not grow with depth.
        QTest::newRow("deep stacked") << false << 4 << 0.0 << false << 5.0 << -2.0 << 2.5 << 0.0 << false;
        QTest::newRow("top lifted") << false << 0 << 0.0 << true << 0.0 << 0.0 << 0.0 << 0.06 << true;
        QTest::newRow("behind lifted") << false << 1 << 0.0 << true << 8.0 << -2.0 << 4.0 << 0.0 << false;
        // The third card starts after two cards and two gaps: 2 * (112 + 8) = 240 across, and 2 *
        // (128 + 8) = 272 down in the next row.
        QTest::newRow("fanned third") << false << 2 << 1.0 << false << 240.0 << 0.0 << 0.0 << 0.0 << true;
        QTest::newRow("fanned down") << true << 2 << 1.0 << false << 272.0 << 0.0 << 0.0 << 0.0 << true;
        // Halfway between 5 stacked and 120 fanned is 62.5. The offset against the deck and the
        // tilt are halved in the same way, and the card does not take hits yet.
        QTest::newRow("half way") << false << 1 << 0.5 << false << 62.5 << -1.0 << 1.25 << 0.0 << false;
    }
    void cards()
    {
        QFETCH(bool, vertical);
        QFETCH(int, index);
        QFETCH(double, spread);
        QFETCH(bool, lifted);
        const DeckLayout::Card c = DeckLayout{vertical}.card(index, spread, lifted);
        QFETCH(double, along);
        QFETCH(double, against);
        QFETCH(double, degrees);
        QFETCH(double, brightness);
        QFETCH(bool, hits);
        // QCOMPARE allows doubles a tolerance relative to their size, so rows that expect 0.0
        // leave practically no room for rounding.
        QCOMPARE(c.along, along);
        QCOMPARE(c.against, against);
        QCOMPARE(c.degrees, degrees);
        QCOMPARE(c.brightness, brightness);
        QCOMPARE(c.hits, hits);
    }

    void drawnCards()
    {
        // With the first flag off nothing is drawn, whatever the second says. With it on, the
        // second flag decides between at most two cards and the whole deck.
        QCOMPARE(DeckLayout::drawn(5, false, true), 0);
        QCOMPARE(DeckLayout::drawn(5, true, false), 2);
        QCOMPARE(DeckLayout::drawn(2, true, false), 2);
        QCOMPARE(DeckLayout::drawn(5, true, true), 5);
    }

    void windowMetrics()
    {
        QCOMPARE(DeckLayout{false}.windowMetrics(), (StripWindow::Metrics{112, 117, 14}));
        // The first number is the length of one card and the last is the same in both directions.
        // The middle one is 117 across, like a stacked deck, but 167 down, where a stacked deck
        // measures 148, so it cannot simply be taken from length().
        QCOMPARE(DeckLayout{true}.windowMetrics(), (StripWindow::Metrics{128, 167, 14}));
    }
};

VIREKO_TEST(DeckLayoutTest)
#include "DeckLayoutTest.moc"
