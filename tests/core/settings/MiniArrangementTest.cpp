// The decks and tile rows of the previews' drawer content.
#include "core/motion/ShelfMetrics.h"
#include "core/settings/MiniArrangement.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;

class MiniArrangementTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decks()
    {
        // One card is always spread: flat, no badge, one card wide.
        const auto one = MiniArrangement::deck(1, false, false, false);
        QCOMPARE(one.cards.size(), size_t(1));
        QCOMPARE(one.cards[0].rotation, 0.0);
        QCOMPARE(one.badgeOpacity, 0.0);
        QCOMPARE(one.frame.width, ShelfMetrics::cardSize.width);

        // Five stacked cards draw two, tilted and stepped, with the badge; card 0 on top.
        const auto five = MiniArrangement::deck(5, false, false, false);
        QCOMPARE(five.cards.size(), size_t(2));
        QCOMPARE(five.cards.back().variant, 0);
        QCOMPARE(five.cards.front().rotation, 2.5);
        QCOMPARE(five.cards.front().offset.x, 5.0);
        QCOMPARE(five.badgeOpacity, 1.0);
        QCOMPARE(five.frame.width, 117.0);

        const auto lifted = MiniArrangement::deck(3, false, true, true);
        QCOMPARE(lifted.cards.front().rotation, -4.0);
        QCOMPARE(lifted.cards.front().offset.y, 8.0);
        QCOMPARE(lifted.cards.back().brightness, 0.06);

        const auto fanned = MiniArrangement::deck(3, true, false, false);
        QCOMPARE(fanned.cards.size(), size_t(3));
        QCOMPARE(fanned.cards.front().offset.x, 2 * (112.0 + 8));
        QCOMPARE(fanned.frame.width, 3 * 120.0 - 8);
    }

    void tiles()
    {
        QCOMPARE(MiniArrangement::turnRows(5, 3), (std::vector<int>{3, 2}));
        QCOMPARE(MiniArrangement::turnRows(2, 0), (std::vector<int>{1, 1}));
        QCOMPARE(MiniArrangement::tileOpacity(0), MiniArrangement::tileOpacity(6));
        QCOMPARE(MiniArrangement::tileOpacity(3), 0.2);
        QCOMPARE(MiniArrangement::tileOpacity(1), 0.14);
    }
};

VIREKO_TEST(MiniArrangementTest)
#include "MiniArrangementTest.moc"
