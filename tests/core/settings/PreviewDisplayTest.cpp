// The display the settings previews picture, the picture mapping and the miniature shelf's numbers.
#include "core/display/DisplayStyle.h"
#include "core/settings/MiniShelfFrame.h"
#include "core/settings/PreviewDisplay.h"
#include "core/settings/PreviewScene.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;

// Checks how a screen and its visible frame become a described display, how screen rectangles map
// into a small picture, and which numbers the miniature shelf gets there. Data flows one way:
// describe() or standard() gives a PreviewDisplay, a scene or a hand-made MiniSpace adds viewport
// and zoom, and MiniShelfFrame combines both with a MiniShelfInput. Screen rectangles grow upward
// in y and picture rectangles downward, so the top edge is maxY in the first and minY in the
// second. The tests share constant geometry and keep no state from one to the next.
Q_DECLARE_METATYPE(std::optional<Rect>)
Q_DECLARE_METATYPE(DockSide)
Q_DECLARE_METATYPE(Rect)

namespace {

const Rect screen(0, 0, 1512, 982);
// Touches the top of the screen, as 950 + 32 = 982, and is centred across it, as 663 + 186 / 2 =
// 756, half of 1512.
const Rect notchRect(663, 950, 186, 32);
const NotchGeometry notched{screen, notchRect};
const NotchGeometry plain{screen, std::nullopt};

// Compares origin and size within 1e-6, because expected values such as 302.4 have no exact binary
// form and come out of multiplications and subtractions.
bool near(const Rect& a, const Rect& b)
{
    return std::abs(a.minX() - b.minX()) < 1e-6 && std::abs(a.minY() - b.minY()) < 1e-6 &&
           std::abs(a.width() - b.width()) < 1e-6 && std::abs(a.height() - b.height()) < 1e-6;
}

// The visible frame stops at 950, which reserves 32 at the top for the menu bar. Its bottom inset
// is 0, so asking for a bottom dock yields none and the pill has that edge to itself.
PreviewDisplay pill(PillSide side)
{
    return PreviewDisplay::describe(screen, Rect(0, 0, 1512, 950), plain, DisplayStyleChoice::pill(side),
                                    DockSide::bottom);
}

}  // namespace

class PreviewDisplayTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void describeFindsTheMenuBarAndDock_data()
    {
        // A column type needs a metatype declaration, hence the macros at the top. QFETCH later
        // looks a value up by the column's name and the same type, so both must stay in step with
        // the test below.
        QTest::addColumn<Rect>("visible");
        QTest::addColumn<DockSide>("side");
        QTest::addColumn<std::optional<Rect>>("dock");
        QTest::addColumn<std::optional<Rect>>("menuBar");
        // Typed as an optional because QTest takes the type of a streamed value as it stands: a
        // bare Rect would not match the optional column. The rectangle is the strip between the
        // visible frame's top, 950, and the screen's top, 982.
        const std::optional<Rect> bar = Rect(0, 950, 1512, 32);
        // The visible frame starts at y 70, so the dock is 70 thick. Its length is 0.6 of the
        // edge, 1512 × 0.6 = 907.2, centred at (1512 - 907.2) / 2 = 302.4.
        QTest::newRow("bottom dock") << Rect(0, 70, 1512, 880) << DockSide::bottom
                                     << std::optional<Rect>(Rect(302.4, 0, 907.2, 70)) << bar;
        // On a side edge the length comes from the full screen height, menu bar included: 982 ×
        // 0.6 = 589.2, starting at (982 - 589.2) / 2 = 196.4.
        QTest::newRow("left dock") << Rect(80, 0, 1432, 950) << DockSide::left
                                   << std::optional<Rect>(Rect(0, 196.4, 80, 589.2)) << bar;
        // The visible frame ends at x 1440, which leaves 1512 - 1440 = 72 for the dock and puts
        // its left edge there.
        QTest::newRow("right dock") << Rect(0, 0, 1440, 950) << DockSide::right
                                    << std::optional<Rect>(Rect(1440, 196.4, 72, 589.2)) << bar;
        // The side is given as right, but the frame has no inset on that side, so there is nothing
        // to draw a dock in. The menu bar is found independently of it.
        QTest::newRow("dock on another display")
            << Rect(0, 0, 1512, 950) << DockSide::right << std::optional<Rect>() << bar;
        QTest::newRow("nothing reserved")
            << screen << DockSide::bottom << std::optional<Rect>() << std::optional<Rect>();
    }
    void describeFindsTheMenuBarAndDock()
    {
        QFETCH(Rect, visible);
        QFETCH(DockSide, side);
        QFETCH(std::optional<Rect>, dock);
        QFETCH(std::optional<Rect>, menuBar);
        const PreviewDisplay d =
            PreviewDisplay::describe(screen, visible, notched, DisplayStyleChoice::notch(), side);
        // Presence is compared first, so the dereferences below cannot reach an empty optional: a
        // failed QCOMPARE leaves the test function.
        QCOMPARE(d.dock.has_value(), dock.has_value());
        if (dock) QVERIFY(near(*d.dock, *dock));
        QCOMPARE(d.menuBar.has_value(), menuBar.has_value());
        if (menuBar) QVERIFY(near(*d.menuBar, *menuBar));
        // The physical notch is passed through unchanged in every row, whatever the dock and the
        // menu bar do.
        QCOMPARE(d.notch, std::optional<Rect>(notchRect));
    }

    void dockSideFromTheDesktop()
    {
        QCOMPARE(PreviewDisplay::dockSide(std::optional<QString>(u"left"_qs)), DockSide::left);
        QCOMPARE(PreviewDisplay::dockSide(std::optional<QString>(u"right"_qs)), DockSide::right);
        // The match is case-sensitive. An unknown word falls back to the bottom, just as a missing
        // setting does.
        QCOMPARE(PreviewDisplay::dockSide(std::optional<QString>(u"Left"_qs)), DockSide::bottom);
        QCOMPARE(PreviewDisplay::dockSide(std::optional<QString>()), DockSide::bottom);
        // Without the setting: the largest inset, the bottom on a tie.
        QCOMPARE(PreviewDisplay::dockSide(screen, Rect(80, 0, 1432, 950)), DockSide::left);
        // The frame ends at x 1450, an inset of 62 on the right against 0 on the left and at the
        // bottom. In the next case left, right and bottom are all inset by 50, and the tie goes to
        // the bottom.
        QCOMPARE(PreviewDisplay::dockSide(screen, Rect(0, 0, 1450, 950)), DockSide::right);
        QCOMPARE(PreviewDisplay::dockSide(screen, Rect(50, 50, 1412, 900)), DockSide::bottom);
    }

    void gnomeDockPosition_data()
    {
        QTest::addColumn<QString>("printed");
        // An int rather than a DockSide, so that one column can hold both a side and the absence
        // of one.
        QTest::addColumn<int>("side");  // -1: none
        QTest::newRow("gsettings left") << u"'LEFT'\n"_qs << int(DockSide::left);
        QTest::newRow("right") << u"'RIGHT'"_qs << int(DockSide::right);
        QTest::newRow("bottom") << u"'BOTTOM'\n"_qs << int(DockSide::bottom);
        // The printed value may carry a type prefix before the quoted word, and the parser has to
        // get past it.
        QTest::newRow("typed") << u"@s 'LEFT'"_qs << int(DockSide::left);
        QTest::newRow("double quotes") << u"\"RIGHT\""_qs << int(DockSide::right);
        QTest::newRow("top is not a dock side") << u"'TOP'"_qs << -1;
        QTest::newRow("nothing stored") << u""_qs << -1;
        // Capitals are required here, unlike in the desktop setting tested above, which uses
        // lower-case words.
        QTest::newRow("other case") << u"'Left'"_qs << -1;
        QTest::newRow("unquoted word") << u"left"_qs << -1;
        // Both quotes must be there. A cut-off value is rejected instead of being read as LEFT.
        QTest::newRow("unbalanced quote") << u"'LEFT"_qs << -1;
        QTest::newRow("error text") << u"No such schema"_qs << -1;
    }
    void gnomeDockPosition()
    {
        QFETCH(QString, printed);
        QFETCH(int, side);
        const std::optional<DockSide> parsed = PreviewDisplay::gnomeDockSide(printed);
        // Folds an empty result into -1 so that one comparison covers the accepted and the
        // rejected rows.
        QCOMPARE(parsed ? int(*parsed) : -1, side);
    }

    void theDesktopsSettingWinsOverTheInsets()
    {
        // The visible frame is inset most at the bottom, but the setting says left: the left inset is drawn.
        const Rect visible(40, 70, 1472, 880);
        // The insets of this frame are 40 left, 0 right and 70 bottom. With a setting the answer
        // is left, although 70 is larger; without one the largest inset decides and the answer is
        // bottom.
        QCOMPARE(PreviewDisplay::dockSide(screen, visible, DockSide::left), DockSide::left);
        QCOMPARE(PreviewDisplay::dockSide(screen, visible, std::nullopt), DockSide::bottom);
        const PreviewDisplay d =
            PreviewDisplay::describe(screen, visible, plain, DisplayStyleChoice::notch(),
                                     PreviewDisplay::dockSide(screen, visible, DockSide::left));
        QVERIFY(d.dock);
        // The thickness is the inset on the chosen side, 40, and not the larger 70 at the bottom.
        QCOMPARE(d.dock->width(), 40.0);
        // A setting for a side the visible frame is not inset on (the dock on another display) draws none.
        QVERIFY(
            !PreviewDisplay::describe(screen, visible, plain, DisplayStyleChoice::notch(), DockSide::right)
                 .dock);
    }

    void styleFollowsTheChoiceAndTheNotch()
    {
        // Choosing the notch style on a screen without a notch gives the hover notch. The
        // description then has no notch rectangle, as there is no physical one to draw.
        const PreviewDisplay virt =
            PreviewDisplay::describe(screen, screen, plain, DisplayStyleChoice::notch(), DockSide::bottom);
        QVERIFY(virt.layout.style().isHoverNotch());
        QVERIFY(!virt.notch);
        // The choice decides the style even where a notch exists. The notch stays in the
        // description because it is part of the screen and is still there behind a pill.
        const PreviewDisplay pillOnNotch = PreviewDisplay::describe(
            screen, screen, notched, DisplayStyleChoice::pill(PillSide::left), DockSide::bottom);
        QVERIFY(pillOnNotch.layout.style().isPill());
        QCOMPARE(pillOnNotch.notch, std::optional<Rect>(notchRect));
        // The fixed display used when no real screen is described. Other tests rely on these
        // values: the same notch as above, a menu bar of 32 and no dock in the way.
        const PreviewDisplay standard = PreviewDisplay::standard();
        QVERIFY(standard.layout.style().isNotch());
        QCOMPARE(standard.layout.notch(), std::optional<Rect>(notchRect));
        QCOMPARE(standard.menuBar, std::optional<Rect>(Rect(0, 950, 1512, 32)));
        QVERIFY(!standard.dock);
    }

    void miniSpaceFlipsIntoThePicture()
    {
        const MiniSpace space{Rect(100, 200, 400, 250), 0.5};
        // x is (150 - 100) × 0.5 = 25. y is measured down from the viewport's top: the viewport
        // ends at 450 and the rectangle at 350, so (450 - 350) × 0.5 = 50. The size is just
        // halved.
        QVERIFY(near(space.map(Rect(150, 300, 100, 50)), Rect(25, 50, 50, 25)));
        // The viewport itself must fill the picture from its origin, which pins both the offset
        // and the flip.
        QVERIFY(near(space.map(space.viewport), Rect(0, 0, 200, 125)));
    }

    void playKeysCompareAllThreeFields()
    {
        const PlayKey a{true, false, u"rail notch"_qs};
        QCOMPARE(a, (PlayKey{true, false, u"rail notch"_qs}));
        QVERIFY(a != (PlayKey{true, false, u"stacks notch"_qs}));
        QVERIFY(a != (PlayKey{false, false, u"rail notch"_qs}));
        // The first flag alone is not enough to loop: with the second one set as well, the scene
        // stays still.
        QVERIFY(!(PlayKey{true, true, u""_qs}).loops());
    }

    void pillLineKeepsAMinimumSize_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("thickness");
        QTest::newRow("full") << 1.0 << 48.0 << 4.0;
        // Both lower limits apply: 48 × 0.1 = 4.8 is raised to 10 and 4 × 0.1 = 0.4 to 2, so the
        // line stays visible in a tiny picture.
        QTest::newRow("small") << 0.1 << 10.0 << 2.0;
        // 4 × 0.5 = 2 just reaches the smallest thickness, while the length of 24 is well above
        // its own limit.
        QTest::newRow("half") << 0.5 << 24.0 << 2.0;
    }
    void pillLineKeepsAMinimumSize()
    {
        QFETCH(double, scale);
        QFETCH(double, length);
        QFETCH(double, thickness);
        const PreviewDisplay d = pill(PillSide::bottom);
        // The viewport is the whole screen, so the scale is the one thing that changes the line's
        // size between the rows.
        const MiniShelfFrame f(d, {screen, scale}, {});
        QCOMPARE(f.lineSize.width, length);
        QCOMPARE(f.lineSize.height, thickness);
        // Upright on a side edge.
        const MiniShelfFrame side(pill(PillSide::left), {screen, scale}, {});
        // The same two numbers with the axes swapped: the thickness runs across the picture and
        // the length down it.
        QCOMPARE(side.line.width(), thickness);
        QCOMPARE(side.line.height(), length);
    }

    void hoverNotchRestLineNeverThinnerThanOneAndAHalf()
    {
        const PreviewDisplay d =
            PreviewDisplay::describe(screen, screen, plain, DisplayStyleChoice::notch(), DockSide::bottom);
        // 3 × 0.1 = 0.3 would all but vanish, so the height is held at 1.5. At full scale the
        // plain 3 is above that limit and stays as it is.
        QCOMPARE(MiniShelfFrame(d, {screen, 0.1}, {}).restLine.height(), 1.5);
        QCOMPARE(MiniShelfFrame(d, {screen, 1}, {}).restLine.height(), 3.0);
    }

    void shelfAtRestAndOpen()
    {
        const PreviewDisplay notch = PreviewDisplay::standard();
        const MiniSpace sp = SignalScene::space(notch);
        const MiniShelfFrame closed(notch, sp, {});
        QVERIFY(!closed.content);
        // At rest the body follows the surface value of the geometry, so the two must not drift
        // apart.
        QCOMPARE(closed.body, closed.geometry.surface);

        const PreviewDisplay p = pill(PillSide::bottom);
        // An arrival on a pill at rest: progress keeps its default, while halo, glow and count are
        // set together to see which of them the pill shows.
        MiniShelfInput arrived;
        arrived.halo = true;
        arrived.count = 3;
        arrived.glow = 0.75;
        arrived.restLevel = 0.75;
        const MiniShelfFrame rest(p, SignalScene::space(p), arrived);
        QCOMPARE(rest.body, 0.0);
        // The halo takes the level of 0.75 from the input. The count of 3 shows no badge, neither
        // as opacity nor as a rectangle, because a pill at rest signals through its lit line.
        QCOMPARE(rest.pillHalo, 0.75);
        QCOMPARE(rest.badgeOpacity, 0.0);
        QVERIFY(rest.badge.isEmpty());
        QVERIFY(rest.lit);

        MiniShelfInput open;
        open.progress = 1;
        const MiniShelfFrame opened(notch, LayoutScene::space(notch, ShelfLayoutKind::rail), open);
        QVERIFY(opened.content);
        QCOMPARE(opened.contentScale, 1.0);
        open.progress = 0.01;
        // Just after opening starts, the content's scale must not fall below 0.01, which keeps it
        // away from zero.
        QVERIFY(MiniShelfFrame(p, SignalScene::space(p), open).contentScale >= 0.01);
    }

    void contentGrowsFromTheDrawersEdge_data()
    {
        // Held as an int because -1 stands for the notch, which is not a PillSide.
        QTest::addColumn<int>("side");  // -1: the notch
        QTest::newRow("notch") << -1;
        QTest::newRow("left") << int(PillSide::left);
        QTest::newRow("right") << int(PillSide::right);
        QTest::newRow("bottom") << int(PillSide::bottom);
    }
    void contentGrowsFromTheDrawersEdge()
    {
        QFETCH(int, side);
        const PreviewDisplay d = side < 0 ? PreviewDisplay::standard() : pill(PillSide(side));
        // The same choice can resolve to a different arrangement depending on the style. The
        // resolved kind goes to both the scene's space and the input, so the viewport and the
        // drawer belong together.
        const ShelfLayoutKind kind = resolve(d.layout.style(), LayoutChoice::rail);
        const MiniSpace sp = LayoutScene::space(d, kind);
        MiniShelfInput in;
        in.kind = kind;
        in.progress = 1;
        const MiniShelfFrame open(d, sp, in);
        QCOMPARE(open.contentScale, 1.0);
        // Fully open, the content fills the frame, so its origin is the frame's top left corner
        // whichever edge it grew from. This is the reference for the partly open case.
        QVERIFY(std::abs(open.contentOrigin.x - open.geometry.frame.minX()) < 1e-6);
        QVERIFY(std::abs(open.contentOrigin.y - open.geometry.frame.minY()) < 1e-6);

        // Part way open, the shrunken content keeps to the edge the drawer grows from.
        in.progress = 0.35;
        const MiniShelfFrame part(d, sp, in);
        QVERIFY(part.contentScale < 1);
        const Rect fr = part.contentFrame;
        // The size of the content as drawn: the drawer's own size times the picture's zoom times
        // the content's shrink. The open frame supplies the drawer size and the partly open one
        // supplies the shrink.
        const double w = open.drawer.width * sp.scale * part.contentScale;
        const double h = open.drawer.height * sp.scale * part.contentScale;
        const Point o = part.contentOrigin;
        switch (d.layout.style().position()) {
            case DisplayStylePosition::top:
                // In the picture the top edge is minY, so the content hangs from it and stays
                // centred across. The other cases follow the same pattern: flush with the edge the
                // drawer grows from, centred along it.
                QVERIFY(std::abs(o.y - fr.minY()) < 1e-6);
                QVERIFY(std::abs(o.x + w / 2 - fr.midX()) < 1e-6);
                break;
            case DisplayStylePosition::bottom:
                // The origin is the top left corner, so touching the bottom edge has to be checked
                // as origin plus height.
                QVERIFY(std::abs(o.y + h - fr.maxY()) < 1e-6);
                QVERIFY(std::abs(o.x + w / 2 - fr.midX()) < 1e-6);
                break;
            case DisplayStylePosition::left:
                QVERIFY(std::abs(o.x - fr.minX()) < 1e-6);
                QVERIFY(std::abs(o.y + h / 2 - fr.midY()) < 1e-6);
                break;
            case DisplayStylePosition::right:
                QVERIFY(std::abs(o.x + w - fr.maxX()) < 1e-6);
                QVERIFY(std::abs(o.y + h / 2 - fr.midY()) < 1e-6);
                break;
        }
        // A narrower content (the arrangement left in a morph) keeps to the same edge.
        const Point narrow = open.contentOriginFor({open.drawer.width / 2, open.drawer.height});
        if (d.layout.style().position() == DisplayStylePosition::right)
            QVERIFY(std::abs(narrow.x + open.drawer.width / 2 * sp.scale - open.contentFrame.maxX()) < 1e-6);
        if (d.layout.style().position() == DisplayStylePosition::left)
            QCOMPARE(narrow.x, open.contentFrame.minX());
    }

    void aMorphedDrawerSizeReplacesTheKinds()
    {
        const PreviewDisplay d = PreviewDisplay::standard();
        MiniShelfInput in;
        in.progress = 1;
        const Size rail = d.layout.drawerSize(ShelfLayoutKind::rail);
        const Size stacks = d.layout.drawerSize(ShelfLayoutKind::stacks);
        // Half way between the two arrangements, a size that neither kind has, so a match cannot
        // come from looking up the kind.
        in.drawer = Size{(rail.width + stacks.width) / 2, (rail.height + stacks.height) / 2};
        const MiniSpace sp = LayoutScene::space(d, ShelfLayoutKind::rail);
        const MiniShelfFrame f(d, sp, in);
        QCOMPARE(f.drawer, *in.drawer);
        // The override must reach the geometry too: the frame is as wide as the given drawer times
        // the zoom, not as wide as the rail.
        QVERIFY(std::abs(f.geometry.frame.width() - in.drawer->width * sp.scale) < 1e-6);
    }

    void peekPileClearsTheLineAndHidesOutside()
    {
        const PreviewDisplay p = pill(PillSide::bottom);
        const MiniSpace sp = SignalScene::space(p);
        MiniShelfInput in;
        in.peeking = true;
        const MiniShelfFrame out(p, sp, in);
        // Picture y grows downward, so the card's lowest point has to be at least 2 above the
        // line's upper edge. The 1e-9 absorbs rounding when the gap is exactly 2.
        QVERIFY(out.peekCard.maxY() <= out.line.minY() - 2 + 1e-9);
        QCOMPARE(out.peekOpacity, 1.0);
        in.peeking = false;
        const MiniShelfFrame hidden(p, sp, in);
        QCOMPARE(hidden.peekOpacity, 0.0);
        // A larger y is lower down: the hidden card has moved towards the bottom edge, besides
        // being fully transparent.
        QVERIFY(hidden.peekCard.minY() > out.peekCard.minY());
    }

    void countBadge_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        // The text is still made for a count of 0; it is the opacity that hides the badge.
        QTest::newRow("none") << 0 << u"0"_qs << false;
        QTest::newRow("three") << 3 << u"3"_qs << true;
        // The text is cut to 99+ so that a three-digit count does not need a wider badge.
        QTest::newRow("hundred") << 100 << u"99+"_qs << true;
    }
    void countBadge()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QFETCH(bool, shown);
        const PreviewDisplay notch = PreviewDisplay::standard();
        MiniShelfInput in;
        in.count = count;
        in.trailing = 24;
        const MiniShelfFrame f(notch, SignalScene::space(notch), in);
        QCOMPARE(f.badgeText, text);
        QCOMPARE(f.badgeOpacity > 0, shown);
        // The width comes from the trailing space and the signal scene's zoom of 0.6, giving 14.4,
        // and does not depend on the count. The right edge stays 3 × 0.6 = 1.8 inside the resting
        // shape.
        QCOMPARE(f.badge.width(), 24 * 0.6);
        QCOMPARE(f.badge.maxX(), f.geometry.rest.maxX() - 3 * 0.6);
    }
};

// The moc file included after this line holds the meta-object code for the class. It has to follow
// the class definition because a Q_OBJECT class in a source file has no header to generate it
// from.
VIREKO_TEST(PreviewDisplayTest)
#include "PreviewDisplayTest.moc"
