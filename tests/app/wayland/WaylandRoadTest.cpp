// The road in a real Wayland session (sway headless, XWayland): the program runs on the xcb platform,
// hover opens the drawer and leaving closes it though root raw motion stays silent there, `--toggle`
// and `--show` reach the running instance, and the hot key works through the global-shortcuts portal (and
// the settings say what to do where no portal offers it).
#include "app/shell/HotKeyRegistration.h"
#include "tests/app/wayland/WaylandRig.h"
#include "tests/support/TestRegistry.h"

#include <QJsonArray>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

class WaylandRoadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hoverOpensAndLeavingCloses()
    {
        test::WaylandRig rig;
        VIREKO_WAYLAND_START(rig);
        QCOMPARE(rig.state().value(u"platform"_s).toString(), u"xcb"_s);
        const QString id = rig.addImage(u"chart.png"_s);
        QVERIFY(!id.isEmpty());
        QVERIFY2(rig.openByHover(), qPrintable(rig.output()));
        QVERIFY(rig.waitFor([&](const QJsonObject& s) {
            return s.value(u"drawerTiles"_s).toVariant().toStringList().contains(id);
        }));
        QVERIFY2(rig.closeByLeaving(), qPrintable(rig.output()));
        // Out through each edge of the panel onto the bare desktop, where XWayland hears nothing more.
        const QSize size = rig.session().size();
        for (const QPoint exit : {QPoint(0, 100), QPoint(size.width() - 1, 100), QPoint(size.width() / 2, size.height() - 1)}) {
            QVERIFY2(rig.openByHover(), qPrintable(rig.output()));
            QVERIFY(rig.glideTo(exit.x(), exit.y()));
            QVERIFY2(rig.waitFor([](const QJsonObject& s) { return s.value(u"openScreen"_s).toInt(-1) == -1; }),
                     qPrintable(QStringLiteral("still open after leaving towards %1,%2").arg(exit.x()).arg(exit.y())));
        }
        QVERIFY(rig.stop());
    }

    void commandLineReachesTheRunningInstance()
    {
        test::WaylandRig rig;
        VIREKO_WAYLAND_START(rig);
        // The hot key typed through the compositor's virtual keyboard does not reach an X grab here.
        QVERIFY(rig.session().type({u"-M"_s, u"ctrl"_s, u"-M"_s, u"alt"_s, u"-k"_s, u"space"_s}));
        QVERIFY(rig.command({u"--toggle"_s}).exitCode == 0);
        QVERIFY(rig.waitFor([](const QJsonObject& s) { return s.value(u"openScreen"_s).toInt(-1) != -1; }));
        // `--show` leaves an open shelf open; `--toggle` closes it.
        QVERIFY(rig.command({u"--show"_s}).exitCode == 0);
        QVERIFY(rig.isOpen());
        QVERIFY(rig.command({u"--toggle"_s}).exitCode == 0);
        QVERIFY(rig.waitFor([](const QJsonObject& s) { return s.value(u"openScreen"_s).toInt(-1) == -1; }));
        QVERIFY(rig.command({u"--show"_s}).exitCode == 0);
        QVERIFY(rig.waitFor([](const QJsonObject& s) { return s.value(u"openScreen"_s).toInt(-1) != -1; }));
        // `--settings` brings up the settings window on XWayland.
        QVERIFY(!rig.topLevelNames().contains(u"Settings"_s));
        QVERIFY(rig.command({u"--settings"_s}).exitCode == 0);
        QVERIFY(rig.waitFor([&](const QJsonObject&) { return rig.topLevelNames().contains(u"Settings"_s); }));
        // Without a portal on the bus, the settings' hot-key row says how to bind the shelf instead.
        QVERIFY(rig.waitFor([](const QJsonObject& s) {
            return s.value(u"hotkeyError"_s).toString() == HotKeyRegistration::portalMissing;
        }));
        QVERIFY(rig.stop());
        // Nothing runs any more: the command says so and fails.
        const auto after = rig.command({u"--toggle"_s});
        QCOMPARE(after.exitCode, 1);
        QVERIFY2(after.errors.contains(u"not running"_s), qPrintable(after.errors));
    }

    void portalHotKeyOpensAndCloses()
    {
        test::WaylandRig rig({.portal = true});
        VIREKO_WAYLAND_START(rig);
        QVERIFY(rig.waitFor(
            [](const QJsonObject& s) { return s.value(u"hotkeyTrigger"_s).toString() == u"Ctrl+Alt+Space"_s; }));
        QCOMPARE(rig.state().value(u"hotkeyError"_s).toString(), QString());
        QCOMPARE(rig.portal()->bound.value(0).properties.value(u"preferred_trigger"_s).toString(),
                 u"CTRL+ALT+space"_s);
        rig.portal()->activate();
        QVERIFY(rig.waitFor([](const QJsonObject& s) { return s.value(u"openScreen"_s).toInt(-1) != -1; }));
        rig.portal()->activate();
        QVERIFY(rig.waitFor([](const QJsonObject& s) { return s.value(u"openScreen"_s).toInt(-1) == -1; }));
        QVERIFY(rig.stop());
    }
};

VIREKO_TEST(WaylandRoadTest)
#include "WaylandRoadTest.moc"
