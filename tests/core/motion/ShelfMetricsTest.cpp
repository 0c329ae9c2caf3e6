// The shelf metrics that are computed: insets per arrangement, card sizes, strip lengths, deck heights,
// counts.
#include "core/motion/ShelfMetrics.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

class ShelfMetricsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void computed()
    {
        QCOMPARE(ShelfMetrics::verticalCardSize(), (Size{171, 128}));
        QCOMPARE(ShelfMetrics::cardSizeFor(true), (Size{171, 128}));
        QCOMPARE(ShelfMetrics::cardSizeFor(false), (Size{112, 84}));
        QCOMPARE(ShelfMetrics::stripLength(3, 112), 352.0);
        QCOMPARE(ShelfMetrics::stripLength(1, 112), 112.0);
        QCOMPARE(ShelfMetrics::stripLength(0, 112), -8.0);
        QCOMPARE(ShelfMetrics::deckHeight(112, 84), 100.0);
        QCOMPARE(ShelfMetrics::leadingInset(ShelfLayoutKind::rail), 22.0);
        QCOMPARE(ShelfMetrics::leadingInset(ShelfLayoutKind::stacks), 16.0);
        QCOMPARE(ShelfMetrics::leadingInset(ShelfLayoutKind::column), 22.0);
        QCOMPARE(ShelfMetrics::leadingInset(ShelfLayoutKind::sideStacks), 14.0);
        const Rect screen(0, 0, 1512, 982);
        QCOMPARE(ShelfMetrics::bottomLift(DisplayLayout(DisplayStyle::pill(PillSide::bottom), screen)), 8.0);
        QCOMPARE(ShelfMetrics::bottomLift(DisplayLayout(DisplayStyle::hoverNotch(), screen)), 0.0);
        QCOMPARE(ShelfMetrics::bottomLift(DisplayLayout(DisplayStyle::pill(PillSide::left), screen)), 0.0);
    }

    void countText()
    {
        QCOMPARE(ShelfStyle::countText(0), u"0"_s);
        QCOMPARE(ShelfStyle::countText(99), u"99"_s);
        QCOMPARE(ShelfStyle::countText(100), u"99+"_s);
    }
};

VIREKO_TEST(ShelfMetricsTest)
#include "ShelfMetricsTest.moc"
