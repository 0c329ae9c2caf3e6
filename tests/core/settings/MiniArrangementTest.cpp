// The decks and tile rows of the previews' drawer content.
#include "core/display/DisplayStyle.h"
#include "core/motion/Motion.h"
#include "core/motion/ShelfMetrics.h"
#include "core/settings/MiniArrangement.h"
#include "core/settings/PreviewScene.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;
using MiniArrangement::Figure;
using MiniArrangement::Ink;
using MiniArrangement::Mark;

namespace {

// Checks the marks that make up the previews' drawer content: their places, sizes, inks and
// opacities. The helpers build a Content for a layout kind and filter the resulting marks by ink,
// figure and size, which is how the cases tell rows, tiles, dots and buttons apart. A beat of 0
// selects the first session and 1 the second, with a cross-fade between; lifted does the same for
// a raised deck. Many expected numbers are written out, so a change to the drawing's measures has
// to be followed here.
const Rect screen(0, 0, 1512, 982);

// The column and side stack layouts need a display with a pill on its left side; the other kinds
// use the standard one.
PreviewDisplay displayFor(ShelfLayoutKind kind)
{
    const bool side = kind == ShelfLayoutKind::column || kind == ShelfLayoutKind::sideStacks;
    if (!side) return PreviewDisplay::standard();
    return PreviewDisplay::describe(screen, Rect(0, 0, 1512, 950), NotchGeometry{screen, std::nullopt},
                                    DisplayStyleChoice::pill(PillSide::left), DockSide::bottom);
}

MiniArrangement::Content contentFor(ShelfLayoutKind kind, double beat, double lifted = 0)
{
    // Binding a reference to a member of the returned temporary keeps the whole PreviewDisplay
    // alive until the function ends.
    const DisplayLayout& L = displayFor(kind).layout;
    return {kind, L.drawerSize(kind), Motion::topBand(L), ShelfMetrics::bottomLift(L), beat, lifted};
}

// Keeps the drawing order, which the cases rely on when they index the result.
std::vector<Mark> select(const std::vector<Mark>& marks, const std::function<bool(const Mark&)>& keep)
{
    std::vector<Mark> out;
    std::copy_if(marks.begin(), marks.end(), std::back_inserter(out), keep);
    return out;
}

// The size must match exactly, and it is what separates grid tiles, sidebar layout tiles and deck
// cards, as they share figure and ink.
std::vector<Mark> tiles(const std::vector<Mark>& marks, Size size)
{
    return select(marks, [size](const Mark& m) {
        return m.figure == Figure::roundedRect && m.ink == Ink::white && m.rect.size == size;
    });
}

}  // namespace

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
        // Cards are listed from the bottom up, so back() is the top card and front() the lowest
        // one drawn.
        QCOMPARE(five.cards.back().variant, 0);
        QCOMPARE(five.cards.front().rotation, 2.5);
        QCOMPARE(five.cards.front().offset.x, 5.0);
        QCOMPARE(five.badgeOpacity, 1.0);
        // The card width of 112 plus the 5 by which the lower card is stepped.
        QCOMPARE(five.frame.width, 117.0);

        const auto lifted = MiniArrangement::deck(3, false, true, true);
        // With both last flags set, the lower card tilts the other way and is stepped along y.
        QCOMPARE(lifted.cards.front().rotation, -4.0);
        QCOMPARE(lifted.cards.front().offset.y, 8.0);
        QCOMPARE(lifted.cards.back().brightness, 0.06);

        const auto fanned = MiniArrangement::deck(3, true, false, false);
        QCOMPARE(fanned.cards.size(), size_t(3));
        // Spread cards stand 120 apart, a width of 112 and a gap of 8, so the third starts at 240.
        QCOMPARE(fanned.cards.front().offset.x, 2 * (112.0 + 8));
        // No gap follows the last card: 360 - 8 = 352.
        QCOMPARE(fanned.frame.width, 3 * 120.0 - 8);
    }

    void aDeckBetweenStackedAndSpread()
    {
        // Half way through fanning: the cards are half way to their places, the third fades in, the badge
        // out.
        const auto d = MiniArrangement::deck(3, 0.5, 0, false);
        // The second and third arguments are fractions here, where the cases above pass false and
        // true. Any fanning brings in the third card, which the closed stack leaves out.
        QCOMPARE(d.cards.size(), size_t(3));
        QCOMPARE(d.cards.front().opacity, 0.5);
        // The second card moves from its stacked step of 5 to its spread place at 120, so half way
        // is 62.5.
        QCOMPARE(d.cards[1].offset.x, (5.0 + 120.0) / 2);
        QCOMPARE(d.cards[1].rotation, 1.25);
        QCOMPARE(d.badgeOpacity, 0.5);
        // The frame grows along with the cards, from 117 stacked to 352 spread, giving 234.5 here.
        QCOMPARE(d.frame.width, (117.0 + 352.0) / 2);
        // A spring past the end goes a little beyond the spread places, but nothing is more than opaque.
        const auto beyond = MiniArrangement::deck(3, 1.05, 0, false);
        // On the straight line from 5 to 120, a fraction of 1.05 gives 5 + 1.05 * 115 = 125.75.
        // Positions may overshoot; the opacities below must stay within 0 and 1.
        QVERIFY(beyond.cards[1].offset.x > 120);
        QCOMPARE(beyond.cards.front().opacity, 1.0);
        QCOMPARE(beyond.badgeOpacity, 0.0);
        // Lifting part way brightens the top card part way.
        QCOMPARE(MiniArrangement::deck(3, 0, 0.5, false).cards.back().brightness, 0.03);
    }

    void sessionRows()
    {
        const auto rows = [](double beat) {
            return select(MiniArrangement::marks(contentFor(ShelfLayoutKind::rail, beat)),
                          [](const Mark& m) { return m.ink == Ink::selectedRow; });
        };
        // The first row selected: a fill as wide as its bars and its padding, centred in the sidebar.
        const auto first = rows(0);
        QCOMPARE(first.size(), size_t(1));
        // The widest bar of the first row is its line of 104, not its title of 96; with 8 of
        // padding on both sides the fill is 120 wide.
        QCOMPARE(first[0].rect.width(), 104.0 + 16);
        QCOMPARE(first[0].rect.height(), 40.0);
        // The sidebar is 180 wide, so a fill of 120 leaves 30 on either side.
        QCOMPARE(first[0].rect.minX(), ShelfMetrics::sideInset + (180 - 120) / 2.0);
        QCOMPARE(first[0].corner, ShelfMetrics::rowCorner);
        // The second row is as wide as its title with the new-item dot and count.
        const auto second = rows(1);
        QCOMPARE(second.size(), size_t(1));
        // Title 70, gap 6, dot 6, gap 4 and count 6 make 92, which is wider than the row's line of
        // 88. With 16 of padding the fill is 108.
        QCOMPARE(second[0].rect.width(), 70.0 + 6 + 6 + 4 + 6 + 16);
        // Rows are 40 high with 2 between them.
        QCOMPARE(second[0].rect.minY() - first[0].rect.minY(), 42.0);
        // Half way through the change the fill fades from one row to the other.
        const auto between = rows(0.5);
        QCOMPARE(between.size(), size_t(2));
        QCOMPARE(between[0].opacity, 0.5);
        QCOMPARE(between[1].opacity, 0.5);

        const auto marks = MiniArrangement::marks(contentFor(ShelfLayoutKind::rail, 0));
        const auto dots = select(marks, [](const Mark& m) { return m.ink == Ink::accent; });
        QCOMPARE(dots.size(), size_t(1));
        QCOMPARE(dots[0].figure, Figure::circle);
        QCOMPARE(dots[0].rect.size, (Size{6, 6}));
        // The dot was drawn at beat 0 and the fill at beat 1, so this also relies on rows staying
        // in place as the selection moves.
        QVERIFY(second[0].rect.contains(Point{dots[0].rect.midX(), dots[0].rect.midY()}));
        std::vector<double> titles;
        // The lower bound on the width leaves out the count beside the second title, which is a
        // bar of 6 and no title.
        for (const Mark& m : marks)
            if (m.ink == Ink::primaryText && m.rect.height() == 8 && m.rect.width() > 6)
                titles.push_back(m.rect.width());
        QCOMPARE(titles, (std::vector<double>{96, 70, 84}));
        std::vector<double> lines;
        // The bound on maxX is the sidebar's right edge, 14 + 180 = 194, and leaves out similar
        // bars in the area beside it.
        for (const Mark& m : marks)
            if (m.ink == Ink::tertiaryText && m.rect.height() == 6 && m.rect.maxX() < 14 + 180)
                lines.push_back(m.rect.width());
        QCOMPARE(lines, (std::vector<double>{104, 88, 96}));
    }

    void turnsCrossFadeWithTheSelection_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("beat");
        QTest::addColumn<int>("tiles");
        QTest::addColumn<double>("opacity");
        QTest::newRow("rail first") << int(ShelfLayoutKind::rail) << 0.0 << 5 << 0.2;
        QTest::newRow("rail second") << int(ShelfLayoutKind::rail) << 1.0 << 3 << 0.2;
        // Both turns are drawn half way, so 5 + 3 = 8 tiles show, at half of 0.2.
        QTest::newRow("rail between") << int(ShelfLayoutKind::rail) << 0.5 << 8 << 0.1;
        QTest::newRow("column first") << int(ShelfLayoutKind::column) << 0.0 << 5 << 0.2;
        QTest::newRow("column second") << int(ShelfLayoutKind::column) << 1.0 << 3 << 0.2;
    }
    void turnsCrossFadeWithTheSelection()
    {
        QFETCH(int, kind);
        QFETCH(double, beat);
        QFETCH(int, tiles);
        QFETCH(double, opacity);
        const ShelfLayoutKind k = ShelfLayoutKind(kind);
        const Size thumb =
            k == ShelfLayoutKind::rail ? ShelfMetrics::sidebarBounds : ShelfMetrics::gridCellSize;
        // The global qualifier is needed: the local variable tiles and the test slot of that name
        // both hide the helper.
        const auto found = ::tiles(MiniArrangement::marks(contentFor(k, beat)), thumb);
        QCOMPARE(int(found.size()), tiles);
        // The first tile of the first turn, clipped to the area beside the sidebar.
        QCOMPARE(found[0].opacity, opacity);
        QVERIFY(found[0].clip);
        const double sidebar = k == ShelfLayoutKind::rail ? 180 : 148;
        // The clip starts 1 past the sidebar, so tiles cannot be drawn over it.
        QCOMPARE(found[0].clip->minX(), ShelfMetrics::sideInset + sidebar + 1);
        // The first tile stands 12 inside the clip's left edge.
        QCOMPARE(found[0].rect.minX(), ShelfMetrics::sideInset + sidebar + 1 + 12);
    }

    void headersWithTheirButtons_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("leading");
        QTest::newRow("rail under the notch")
            << int(ShelfLayoutKind::rail) << ShelfMetrics::leadingInset(ShelfLayoutKind::rail);
        QTest::newRow("column") << int(ShelfLayoutKind::column) << 22.0;
        QTest::newRow("side stacks") << int(ShelfLayoutKind::sideStacks) << 14.0;
    }
    void headersWithTheirButtons()
    {
        QFETCH(int, kind);
        QFETCH(double, leading);
        const auto c = contentFor(ShelfLayoutKind(kind), 0);
        const auto marks = MiniArrangement::marks(c);
        // Ink alone is not enough, as the text lines in the sidebar use the same one; the circle
        // figure singles out the buttons.
        const auto buttons = select(
            marks, [](const Mark& m) { return m.figure == Figure::circle && m.ink == Ink::tertiaryText; });
        QCOMPARE(buttons.size(), size_t(2));
        QCOMPARE(buttons[0].rect.size, (Size{12, 12}));
        // Places are measured from the right edge, with the outer button first and the second 28
        // further in.
        QCOMPARE(buttons[0].rect.midX(), c.size.width - 12 - 14);
        QCOMPARE(buttons[1].rect.midX(), c.size.width - 12 - 42);
        const auto title = select(marks, [](const Mark& m) { return m.ink == Ink::secondaryText; });
        QCOMPARE(title.size(), size_t(1));
        QCOMPARE(title[0].rect.minX(), leading);
        QCOMPARE(title[0].rect.width(), 90.0);
    }

    // The pointer of the layout scene lands on what it points at: the session row it selects, or the top
    // card of the second deck.
    void pointerTargetsLandOnTheirMarks_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("next");
        QTest::newRow("rail first") << int(ShelfLayoutKind::rail) << false;
        QTest::newRow("rail second") << int(ShelfLayoutKind::rail) << true;
        QTest::newRow("column first") << int(ShelfLayoutKind::column) << false;
        QTest::newRow("column second") << int(ShelfLayoutKind::column) << true;
        QTest::newRow("stacks") << int(ShelfLayoutKind::stacks) << false;
        QTest::newRow("side stacks") << int(ShelfLayoutKind::sideStacks) << false;
    }
    void pointerTargetsLandOnTheirMarks()
    {
        QFETCH(int, kind);
        QFETCH(bool, next);
        const ShelfLayoutKind k = ShelfLayoutKind(kind);
        const PreviewDisplay d = displayFor(k);
        const MiniSpace sp = LayoutScene::space(d, k);
        const Point target = LayoutScene::pointerTarget(d, k, sp, next);
        // The drawer's rectangle in scene coordinates; its corner is the origin of the marks.
        const Rect corner = sp.map(d.layout.drawerRect(d.layout.drawerSize(k), 0));
        // Undoes the scene's mapping, since marks are in unscaled drawer coordinates. At a scale
        // of 0.5, a target 30 right of the corner is at x = 60 in the drawer.
        const Point at{(target.x - corner.minX()) / sp.scale, (target.y - corner.minY()) / sp.scale};
        const bool stacked = k == ShelfLayoutKind::stacks || k == ShelfLayoutKind::sideStacks;
        // The content must be in the state the pointer brings about: the second row selected for
        // next, or the deck fully lifted for the stacked kinds.
        const auto marks = MiniArrangement::marks(contentFor(k, next ? 1 : 0, stacked ? 1 : 0));
        if (!stacked) {
            const auto row = select(marks, [](const Mark& m) { return m.ink == Ink::selectedRow; });
            QCOMPARE(row.size(), size_t(1));
            QVERIFY(row[0].rect.contains(at));
            return;
        }
        const bool vertical = k == ShelfLayoutKind::sideStacks;
        const Size card = ShelfMetrics::cardSizeFor(vertical);
        // The lifted deck's top card is the one brightened.
        const auto lit = select(::tiles(marks, card), [](const Mark& m) { return m.opacity > 0.2 + 1e-9; });
        // The filter's bound lies a hair above 0.2, so a card at exactly that opacity is not
        // counted through rounding.
        QCOMPARE(lit.size(), size_t(1));
        QVERIFY(lit[0].rect.contains(at));
        // The rectangle test above takes no account of rotation, so it holds for the drawn card
        // only when that card lies flat.
        QCOMPARE(lit[0].rotation, 0.0);
    }

    void tiles()
    {
        // Five tiles at three to a row fill one row and leave two for the next.
        QCOMPARE(MiniArrangement::turnRows(5, 3), (std::vector<int>{3, 2}));
        // Zero tiles to a row is treated as one, so the tiles still get rows.
        QCOMPARE(MiniArrangement::turnRows(2, 0), (std::vector<int>{1, 1}));
        // The opacities repeat, so index 6 looks the same as index 0.
        QCOMPARE(MiniArrangement::tileOpacity(0), MiniArrangement::tileOpacity(6));
        QCOMPARE(MiniArrangement::tileOpacity(3), 0.2);
        QCOMPARE(MiniArrangement::tileOpacity(1), 0.14);
    }
};

VIREKO_TEST(MiniArrangementTest)
#include "MiniArrangementTest.moc"
