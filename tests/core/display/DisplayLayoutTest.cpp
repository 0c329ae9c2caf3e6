// The shelf's rectangles on one display per style (rest, peek card, pill line, hot zone, drawer, message
// band, closing drawer, panel frame) and the placement of pop-up menus, in screen coordinates with y up.
#include "core/display/DisplayLayout.h"
#include "core/display/DrawerGrowth.h"
#include "core/display/DrawerSize.h"
#include "tests/core/display/GeometryCompare.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>
#include <cmath>
#include <limits>

using namespace vireko;

namespace {

const Rect screen(0, 0, 1512, 982);
const Rect visible(0, 0, 1512, 950);
const Rect realNotch(660, 950, 192, 32);

DisplayLayout pill(PillSide side, const Rect& visibleFrame = visible)
{
    return DisplayLayout(DisplayStyle::pill(side), screen, visibleFrame);
}

DisplayLayout hover()
{
    return DisplayLayout(DisplayStyle::hoverNotch(), screen, visible);
}

DisplayLayout notch()
{
    return DisplayLayout(DisplayStyle::notch(), screen, visible, realNotch);
}

}  // namespace

class DisplayLayoutTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void construction()
    {
        QCOMPARE(DisplayLayout(DisplayStyle::notch(), screen).visibleFrame(), screen);
        QCOMPARE(DisplayLayout(DisplayStyle::notch(), screen, Rect(2000, 0, 100, 100)).visibleFrame(),
                 screen);
        QCOMPARE(DisplayLayout(DisplayStyle::notch(), screen, Rect(-100, 0, 300, 2000)).visibleFrame(),
                 Rect(0, 0, 200, 982));
        // Touching the screen only along an edge leaves nothing visible: the screen frame stands in.
        QCOMPARE(DisplayLayout(DisplayStyle::notch(), screen, Rect(1512, 0, 10, 10)).visibleFrame(), screen);
        QCOMPARE(DisplayLayout(DisplayStyle::pill(PillSide::left), screen, visible, realNotch).notch(),
                 std::nullopt);
        QCOMPARE(DisplayLayout(DisplayStyle::hoverNotch(), screen, visible, realNotch).notch(), std::nullopt);
        QCOMPARE(notch().notch(), std::optional<Rect>(realNotch));

        const NotchGeometry withNotch{screen, realNotch};
        const NotchGeometry without{screen, std::nullopt};
        QCOMPARE(DisplayLayout::make(DisplayStyleChoice::notch(), withNotch, visible), notch());
        QCOMPARE(DisplayLayout::make(DisplayStyleChoice::notch(), without, visible), hover());
        QCOMPARE(DisplayLayout::make(DisplayStyleChoice::pill(PillSide::right), withNotch, visible),
                 pill(PillSide::right));
    }

    void restRectangles()
    {
        QCOMPARE(hover().collapsedRect(), Rect(656, 950, 200, 32));
        QCOMPARE(hover().hotZone(0), Rect(632, 962, 248, 21));
        QCOMPARE(hover().hotZone(30), Rect(632, 962, 278, 21));
        QCOMPARE(hover().pillLineRect(), std::nullopt);
        QCOMPARE(hover().peekCardRect(), hover().collapsedRect());
        QCOMPARE(hover().peekTuckRoom(), 0.0);

        QCOMPARE(notch().collapsedRect(), realNotch);
        QCOMPARE(notch().restRect(30), Rect(660, 950, 222, 32));
        QCOMPARE(notch().hotZone(30), Rect(652, 950, 238, 33));

        const DisplayLayout left = pill(PillSide::left);
        QCOMPARE(left.collapsedRect(), Rect(10, 425.5, 132, 99));
        QCOMPARE(left.restRect(30), left.collapsedRect());  // a pill has no count room
        QCOMPARE(left.peekCardRect(), Rect(20, 425.5, 132, 99));
        QCOMPARE(left.pillLineRect(), std::optional<Rect>(Rect(10, 451, 4, 48)));
        QCOMPARE(left.hotZone(0), Rect(0, 441, 24, 68));

        const DisplayLayout bottom = pill(PillSide::bottom);
        QCOMPARE(bottom.collapsedRect(), Rect(690, 10, 132, 99));
        QCOMPARE(bottom.peekCardRect(), Rect(690, 20, 132, 99));
        QCOMPARE(bottom.pillLineRect(), std::optional<Rect>(Rect(732, 10, 48, 4)));
        QCOMPARE(bottom.hotZone(0), Rect(722, 0, 68, 24));
        // Centred on the screen even when the visible frame is not.
        QCOMPARE(pill(PillSide::bottom, Rect(100, 60, 1412, 890)).collapsedRect(), Rect(690, 70, 132, 99));

        const DisplayLayout right = pill(PillSide::right);
        QCOMPARE(right.collapsedRect(), Rect(1370, 425.5, 132, 99));
        QCOMPARE(right.peekCardRect(), Rect(1360, 425.5, 132, 99));
        QCOMPARE(right.pillLineRect(), std::optional<Rect>(Rect(1498, 451, 4, 48)));
        QCOMPARE(right.hotZone(0), Rect(1488, 441, 24, 68));
    }

    void drawerRectangles()
    {
        QCOMPARE(notch().drawerRect({720, 320}, 40), Rect(396, 622, 720, 360));
        QCOMPARE(hover().drawerRect({720, 320}, 0), Rect(396, 662, 720, 320));

        const Rect narrow(0, 0, 800, 600);
        const DisplayLayout leftNotch(DisplayStyle::notch(), narrow, std::nullopt, Rect(20, 568, 100, 32));
        QCOMPARE(leftNotch.drawerRect({720, 320}, 0), Rect(0, 280, 720, 320));
        QCOMPARE(leftNotch.drawerRect({900, 320}, 0), Rect(0, 280, 900, 320));
        const DisplayLayout rightNotch(DisplayStyle::notch(), narrow, std::nullopt, Rect(700, 568, 100, 32));
        QCOMPARE(rightNotch.drawerRect({720, 320}, 0), Rect(80, 280, 720, 320));
        const DisplayLayout secondScreen(DisplayStyle::hoverNotch(), Rect(1512, 0, 1920, 1080));
        QCOMPARE(secondScreen.drawerRect({720, 320}, 0), Rect(2112, 760, 720, 320));

        // Band (0, 10, 1512, 930): lo 50, hi 60, and the card's centre asks for 35, below lo.
        QCOMPARE(pill(PillSide::left).drawerRect({204, 880}, 40), Rect(10, 10, 204, 920));
        QCOMPARE(pill(PillSide::left).drawerRect({480, 320}, 40), Rect(10, 275, 480, 360));
        QCOMPARE(pill(PillSide::right).drawerRect({480, 320}, 0), Rect(1022, 315, 480, 320));
        // Content taller than the band: the lower limit wins.
        QCOMPARE(pill(PillSide::left).drawerRect({204, 1000}, 40), Rect(10, 10, 204, 1040));

        const DisplayLayout bottom = pill(PillSide::bottom, Rect(0, 60, 1512, 890));
        QCOMPARE(bottom.drawerRect({720, 320}, 40), Rect(396, 70, 720, 360));
        // Never past the screen's top.
        QCOMPARE(pill(PillSide::bottom, Rect(0, 800, 1512, 182)).drawerRect({720, 320}, 40),
                 Rect(396, 622, 720, 360));
    }

    void messageBands()
    {
        const Rect drawer(396, 70, 720, 360);
        QVERIFY(pill(PillSide::bottom).messageOnTop());
        QVERIFY(!notch().messageOnTop() && !pill(PillSide::left).messageOnTop());
        QCOMPARE(pill(PillSide::bottom).messageBand(drawer, 40), Rect(396, 390, 720, 40));
        QCOMPARE(notch().messageBand(drawer, 40), Rect(396, 70, 720, 40));
        QCOMPARE(notch().messageBand(Rect(0, 0, 100, 30), 40), Rect(0, 0, 100, 30));
        QCOMPARE(pill(PillSide::bottom).messageBand(Rect(0, 0, 100, 30), 40), Rect(0, 0, 100, 30));
    }

    void hoverAndClosing()
    {
        const Rect open(396, 622, 720, 360);
        QCOMPARE(notch().hoverRect(open), open);
        QCOMPARE(pill(PillSide::left).hoverRect(open), Rect(386, 612, 740, 380));
        QVERIFY(notch().closingDrawerReopens());
        QVERIFY(hover().closingDrawerReopens());
        QVERIFY(!pill(PillSide::right).closingDrawerReopens());

        const Rect rest = notch().restRect(30);
        QCOMPARE(notch().closingDrawerRect(open, 30, 0.1, 0), rest);
        QCOMPARE(notch().closingDrawerRect(open, 30, 0.1, -1), rest);
        QCOMPARE(notch().closingDrawerRect(open, 30, 0, 0.32), open);
        QCOMPARE(notch().closingDrawerRect(open, 30, -5, 0.32), open);
        const double u = (1 + 2 * M_PI) * std::exp(-2 * M_PI);
        QVERIFY(std::abs(u - 0.0136) < 1e-4);
        VIREKO_COMPARE_NEAR(notch().closingDrawerRect(open, 30, 0.32, 0.32), mix(rest, open, u));
        const Rect late = notch().closingDrawerRect(open, 30, 0.32, 0.32);
        QVERIFY(std::abs(late.width() - rest.width()) < 0.02 * (open.width() - rest.width()));
        // Half-way through the time the settle has gone most of the way.
        const Rect mid = notch().closingDrawerRect(open, 30, 0.16, 0.32);
        QVERIFY(mid.width() < mix(rest.width(), open.width(), 0.2));
        QVERIFY(mid.width() > rest.width());
    }

    void panelFrames()
    {
        QCOMPARE(hover().panelFrame(), Rect(292, 598, 928, 384));
        QCOMPARE(notch().panelFrame(), Rect(292, 598, 928, 384));
        QCOMPARE(pill(PillSide::left).panelFrame(), Rect(0, 0, 514, 954));
        QCOMPARE(pill(PillSide::right).panelFrame(), Rect(998, 0, 514, 954));
        // The bottom pill: 880 × 320 content with its 40 of message room, standing 10 above the bottom.
        QCOMPARE(DrawerSize::panel(DisplayStyle::pill(PillSide::bottom), screen, visible), (Size{880, 360}));
        QCOMPARE(pill(PillSide::bottom).panelFrame(), Rect(292, 0, 928, 394));

        // A notch panel is not clipped at the sides and always reaches the top edge.
        const DisplayLayout wide(DisplayStyle::notch(), Rect(0, 0, 800, 600), std::nullopt,
                                 Rect(20, 568, 100, 32));
        QCOMPARE(wide.panelFrame({900, 300}), Rect(-24, 276, 948, 324));
        QCOMPARE(wide.panelFrame({900, 300}).maxY(), 600.0);
    }

    void peekTuckRoom()
    {
        QCOMPARE(pill(PillSide::left).peekTuckRoom(), std::numeric_limits<double>::infinity());
        // The Dock on the left keeps the panel 46 from the screen edge; the card sits at 80.
        QCOMPARE(pill(PillSide::left, Rect(60, 0, 1452, 950)).peekTuckRoom(), 34.0);
        QCOMPARE(pill(PillSide::right).peekTuckRoom(), std::numeric_limits<double>::infinity());
        QCOMPARE(pill(PillSide::right, Rect(0, 0, 1452, 950)).peekTuckRoom(), 34.0);
        QCOMPARE(pill(PillSide::bottom).peekTuckRoom(), std::numeric_limits<double>::infinity());
        QCOMPARE(pill(PillSide::bottom, Rect(0, 60, 1512, 890)).peekTuckRoom(), 34.0);
    }

    void drawerSizes()
    {
        const Rect low(0, 0, 1512, 300);
        QCOMPARE(DisplayLayout(DisplayStyle::hoverNotch(), screen, low).drawerSize(ShelfLayoutKind::rail),
                 (Size{720, 320}));
        QCOMPARE(DisplayLayout(DisplayStyle::pill(PillSide::bottom), screen, low)
                     .drawerSize(ShelfLayoutKind::rail),
                 (Size{720, 240}));
    }

    void menuPlacement()
    {
        const Rect control(100, 500, 40, 20);
        QCOMPARE(MenuPlacement::originY(control, 200, 0, 900, 4), -4.0);
        QCOMPARE(MenuPlacement::originY(control, 600, 0, 900, 4), 624.0);
        // The ceiling holds the top below the control's bottom less the gap.
        QCOMPARE(MenuPlacement::originY(Rect(100, 960, 40, 20), 200, 0, 944, 4), -16.0);
        QCOMPARE(MenuPlacement::originY(control, 496, 0, 900, 4), -4.0);  // exactly fits
    }
};

VIREKO_TEST(DisplayLayoutTest)
#include "DisplayLayoutTest.moc"
