// The active display: choice from the window list, what a click hit, the desktop-click pin and the shown
// display.
#include "core/display/ActiveDisplay.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;
using namespace vireko::ActiveDisplay;

using DisplaySet = std::set<std::uint32_t>;
using OptDisplay = std::optional<std::uint32_t>;
using OptPid = std::optional<std::int32_t>;

Q_DECLARE_METATYPE(QList<vireko::ActiveDisplay::Window>)
Q_DECLARE_METATYPE(OptDisplay)
Q_DECLARE_METATYPE(OptPid)
Q_DECLARE_METATYPE(DisplaySet)
Q_DECLARE_METATYPE(vireko::ActiveDisplay::Hit)

namespace {

// Window-server space, y down: 2 on the left, 5 to its right, 3 below 2.
const Displays screens{
    {2, Rect(0, 0, 1000, 800)},
    {3, Rect(0, 800, 1000, 800)},
    {5, Rect(1000, 0, 1000, 800)},
};

Window win(std::int32_t pid, Rect bounds, int layer = 0, double alpha = 1)
{
    return Window{pid, layer, alpha, bounds};
}

}  // namespace

class ActiveDisplayTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pick_data()
    {
        QTest::addColumn<QList<Window>>("windows");
        QTest::addColumn<OptPid>("front");
        QTest::addColumn<OptDisplay>("previous");
        QTest::addColumn<OptDisplay>("expected");
        QTest::newRow("mostly on 5") << QList<Window>{win(900, Rect(600, 100, 1000, 400))} << OptPid(900)
                                     << OptDisplay(2) << OptDisplay(5);
        QTest::newRow("half each: lower number") << QList<Window>{win(900, Rect(500, 100, 1000, 400))}
                                                 << OptPid(900) << OptDisplay(5) << OptDisplay(2);
        QTest::newRow("79 wide is ignored") << QList<Window>{win(900, Rect(1100, 100, 79, 400))}
                                            << OptPid(900) << OptDisplay(2) << OptDisplay(2);
        QTest::newRow("80 x 80 counts") << QList<Window>{win(900, Rect(1100, 100, 80, 80))} << OptPid(900)
                                        << OptDisplay(2) << OptDisplay(5);
        QTest::newRow("off every display, then one on 3")
            << QList<Window>{win(900, Rect(5000, 5000, 300, 300)), win(900, Rect(100, 900, 300, 300))}
            << OptPid(900) << OptDisplay() << OptDisplay(3);
        QTest::newRow("touching a display is not on it") << QList<Window>{win(900, Rect(2000, 0, 300, 300))}
                                                         << OptPid(900) << OptDisplay(2) << OptDisplay(2);
        QTest::newRow("others, panels, invisible and flat windows skipped")
            << QList<Window>{win(901, Rect(1100, 100, 300, 300)),
                             win(900, Rect(1100, 100, 300, 300), 3),
                             win(900, Rect(1100, 100, 300, 300), 0, 0),
                             win(900, Rect(1100, 100, 300, 79)),
                             win(900, Rect(100, 900, 300, 300)),
                             win(900, Rect(1100, 100, 300, 300))}
            << OptPid(900) << OptDisplay(2) << OptDisplay(3);
        QTest::newRow("no front process") << QList<Window>{win(900, Rect(1100, 100, 300, 300))} << OptPid()
                                          << OptDisplay(2) << OptDisplay(2);
        QTest::newRow("previous gone") << QList<Window>{} << OptPid(900) << OptDisplay(8) << OptDisplay();
        QTest::newRow("nothing at all") << QList<Window>{} << OptPid() << OptDisplay() << OptDisplay();
    }
    void pick()
    {
        QFETCH(QList<Window>, windows);
        QFETCH(OptPid, front);
        QFETCH(OptDisplay, previous);
        QFETCH(OptDisplay, expected);
        QCOMPARE(ActiveDisplay::pick(windows, front, screens, previous), expected);
    }

    void hit_data()
    {
        QTest::addColumn<Point>("point");
        QTest::addColumn<Hit>("expected");
        QTest::newRow("invisible over ordinary") << Point{150, 150} << Hit::window();
        QTest::newRow("menu bar") << Point{500, 10} << Hit::other();
        QTest::newRow("bare desktop of 5") << Point{1500, 400} << Hit::desktop(5);
        QTest::newRow("window's far edge is outside it") << Point{400, 150} << Hit::desktop(2);
        QTest::newRow("bare desktop of 3") << Point{10, 800} << Hit::desktop(3);
        QTest::newRow("off every display") << Point{-5, 400} << Hit::other();
    }
    void hit()
    {
        QFETCH(Point, point);
        QFETCH(Hit, expected);
        const QList<Window> windows{
            win(1, Rect(0, 0, 1000, 24), 24),
            win(7, Rect(100, 100, 300, 300), 0, 0),
            win(8, Rect(100, 100, 300, 300)),
        };
        QCOMPARE(ActiveDisplay::hit(point, windows, screens), expected);
    }

    void desktopPin()
    {
        const Displays four{{2, Rect(0, 0, 1000, 800)}, {4, Rect(1000, 0, 1000, 800)}};
        const QList<Window> on2{win(900, Rect(100, 100, 500, 500)), win(100, Rect(100, 100, 500, 500))};
        Tracker t;
        QVERIFY(!t.update(on2, std::nullopt, 100, four));
        QVERIFY(t.update(on2, 900, 100, four));
        QCOMPARE(t.active(), OptDisplay(2));

        // A click sets only the pin; the next update applies it whatever the windows say.
        t.click(Hit::desktop(4), 900, 100);
        QCOMPARE(t.active(), OptDisplay(2));
        QVERIFY(t.update(on2, 900, 100, four));
        QCOMPARE(t.active(), OptDisplay(4));
        QVERIFY(!t.update(on2, 900, 100, four));
        QVERIFY(!t.update(on2, 100, 100, four));
        QCOMPARE(t.active(), OptDisplay(4));
        // Finder in front narrowed the pin to Finder: back to 900, its windows decide again.
        QVERIFY(t.update(on2, 900, 100, four));
        QCOMPARE(t.active(), OptDisplay(2));

        // Clicks on other layers keep the pin; a click on an ordinary window drops it.
        t.click(Hit::desktop(4), 900, 100);
        t.click(Hit::other(), 900, 100);
        t.update(on2, 900, 100, four);
        QCOMPARE(t.active(), OptDisplay(4));
        t.click(Hit::window(), 900, 100);
        QVERIFY(t.update(on2, 900, 100, four));
        QCOMPARE(t.active(), OptDisplay(2));

        // A pin without any known process holds for nobody.
        t.click(Hit::desktop(4), std::nullopt, std::nullopt);
        QVERIFY(!t.update(on2, 900, 100, four));
    }

    void pinnedDisplayGoes()
    {
        const Displays both{{2, Rect(0, 0, 1000, 800)}, {4, Rect(1000, 0, 1000, 800)}};
        const Displays onlyTwo{{2, Rect(0, 0, 1000, 800)}};
        const QList<Window> on2{win(900, Rect(100, 100, 500, 500))};
        Tracker t;
        t.click(Hit::desktop(4), 900, 100);
        QVERIFY(t.update(on2, 900, 100, both));
        QCOMPARE(t.active(), OptDisplay(4));
        QVERIFY(t.update(on2, 900, 100, onlyTwo));
        QCOMPARE(t.active(), OptDisplay(2));
        // A dropped pin is not restored when the display comes back.
        QVERIFY(!t.update(on2, 900, 100, both));
        QCOMPARE(t.active(), OptDisplay(2));
        // The previous answer stays while nothing better is known, and goes with its display.
        QVERIFY(!t.update({}, 900, 100, both));
        QVERIFY(t.update({}, 900, 100, Displays{{4, Rect(1000, 0, 1000, 800)}}));
        QCOMPARE(t.active(), OptDisplay());
    }

    void shown_data()
    {
        QTest::addColumn<OptDisplay>("active");
        QTest::addColumn<OptDisplay>("current");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<DisplaySet>("displays");
        QTest::addColumn<OptDisplay>("fallback");
        QTest::addColumn<OptDisplay>("expected");
        const DisplaySet two{2, 3};
        QTest::newRow("busy stays") << OptDisplay(3) << OptDisplay(2) << true << two << OptDisplay()
                                    << OptDisplay(2);
        QTest::newRow("active") << OptDisplay(3) << OptDisplay(2) << false << two << OptDisplay()
                                << OptDisplay(3);
        QTest::newRow("no active") << OptDisplay() << OptDisplay(2) << false << two << OptDisplay(3)
                                   << OptDisplay(2);
        QTest::newRow("busy but current gone")
            << OptDisplay(3) << OptDisplay(7) << true << two << OptDisplay() << OptDisplay(3);
        QTest::newRow("fallback") << OptDisplay(8) << OptDisplay() << false << two << OptDisplay(3)
                                  << OptDisplay(3);
        QTest::newRow("lowest") << OptDisplay() << OptDisplay() << false << DisplaySet{9, 4} << OptDisplay(7)
                                << OptDisplay(4);
        QTest::newRow("no displays") << OptDisplay(2) << OptDisplay(2) << true << DisplaySet{}
                                     << OptDisplay(2) << OptDisplay();
    }
    void shown()
    {
        QFETCH(OptDisplay, active);
        QFETCH(OptDisplay, current);
        QFETCH(bool, busy);
        QFETCH(DisplaySet, displays);
        QFETCH(OptDisplay, fallback);
        QFETCH(OptDisplay, expected);
        QCOMPARE(ActiveDisplay::shown(active, current, busy, displays, fallback), expected);
    }
};

VIREKO_TEST(ActiveDisplayTest)
#include "ActiveDisplayTest.moc"
