// Panel sync decisions: every display or only one, fades and their reduce-motion form, a move back during a
// fade, vanished displays; and the pointer pass-through table.
#include "core/display/PanelPlan.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;
using PanelPlan::Display;
using Set = std::set<Display>;

Q_DECLARE_METATYPE(PanelPlan::SyncInput)
Q_DECLARE_METATYPE(PanelPlan::Sync)
Q_DECLARE_METATYPE(PanelPlan::MouseInput)

class PanelPlanTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sync_data()
    {
        QTest::addColumn<PanelPlan::SyncInput>("in");
        QTest::addColumn<PanelPlan::Sync>("out");
        using In = PanelPlan::SyncInput;
        using Out = PanelPlan::Sync;

        QTest::newRow("setting off: every display, nothing fades")
            << In{.displays = {1, 2}, .active = 2} << Out{.visible = {1, 2}, .drawn = {1, 2}};
        QTest::newRow("one display: shown stays none")
            << In{.displays = {1}, .activeDisplayOnly = true, .active = 1} << Out{.visible = {1}, .drawn = {1}};
        QTest::newRow("first sync with the setting on: shown plainly")
            << In{.displays = {1, 2}, .activeDisplayOnly = true, .active = 2}
            << Out{.shown = 2, .visible = {2}, .incoming = 2, .drawn = {2}};
        QTest::newRow("A to B fades both")
            << In{.displays = {1, 2}, .activeDisplayOnly = true, .active = 2, .previousShown = 1}
            << Out{.shown = 2, .visible = {2}, .incoming = 2, .fade = true, .hideImmediately = false,
                   .outgoing = {1}, .drawn = {1, 2}};
        QTest::newRow("A to B under reduce motion: no fade")
            << In{.displays = {1, 2}, .activeDisplayOnly = true, .active = 2, .previousShown = 1,
                  .reduceMotion = true}
            << Out{.shown = 2, .visible = {2}, .incoming = 2, .drawn = {2}};
        QTest::newRow("back to A while A fades out: A visible again and fading in")
            << In{.displays = {1, 2}, .activeDisplayOnly = true, .active = 1, .previousShown = 2,
                  .fadingOut = {1}}
            << Out{.shown = 1, .visible = {1}, .incoming = 1, .fade = true, .hideImmediately = false,
                   .outgoing = {1, 2}, .drawn = {1, 2}};
        QTest::newRow("busy shelf keeps its display")
            << In{.displays = {1, 2}, .activeDisplayOnly = true, .active = 2, .previousShown = 1, .busy = true}
            << Out{.shown = 1, .visible = {1}, .drawn = {1}};
        QTest::newRow("a display unplugged while fading out leaves")
            << In{.displays = {2}, .activeDisplayOnly = true, .active = 2, .previousShown = 2, .fadingOut = {1}}
            << Out{.visible = {2}, .drawn = {2}};
        QTest::newRow("no screens: nothing drawn")
            << In{.activeDisplayOnly = true, .previousShown = 1, .fadingOut = {1}} << Out{};
    }
    void sync()
    {
        QFETCH(PanelPlan::SyncInput, in);
        QFETCH(PanelPlan::Sync, out);
        const PanelPlan::Sync got = PanelPlan::sync(in);
        QCOMPARE(got.shown, out.shown);
        QCOMPARE(got.visible, out.visible);
        QCOMPARE(got.incoming, out.incoming);
        QCOMPARE(got.fade, out.fade);
        QCOMPARE(got.hideImmediately, out.hideImmediately);
        QCOMPARE(got.outgoing, out.outgoing);
        QCOMPARE(got.drawn, out.drawn);
    }

    void takesMouse_data()
    {
        QTest::addColumn<PanelPlan::MouseInput>("in");
        QTest::addColumn<bool>("takes");
        using In = PanelPlan::MouseInput;
        QTest::newRow("closed panel passes through") << In{} << false;
        QTest::newRow("peek cards under the pointer") << In{.cardMouse = true} << true;
        QTest::newRow("open, pointer inside") << In{.open = true, .pointerInOpenDrawer = true} << true;
        QTest::newRow("open, pointer outside and free") << In{.open = true, .takesMouse = true} << false;
        QTest::newRow("open, button held outside keeps taking")
            << In{.open = true, .pointerFree = false, .takesMouse = true} << true;
        QTest::newRow("open, button held outside keeps passing")
            << In{.open = true, .pointerFree = false, .takesMouse = false} << false;
        QTest::newRow("not open, button held: passes")
            << In{.pointerFree = false, .takesMouse = true} << false;
    }
    void takesMouse()
    {
        QFETCH(PanelPlan::MouseInput, in);
        QFETCH(bool, takes);
        QCOMPARE(PanelPlan::takesMouse(in), takes);
    }
};

VIREKO_TEST(PanelPlanTest)
#include "PanelPlanTest.moc"
