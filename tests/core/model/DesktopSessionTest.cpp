// The session kind from WAYLAND_DISPLAY and DISPLAY, and the platform chosen before the application starts.
#include "core/model/DesktopSession.h"
#include "tests/support/TestRegistry.h"

#include <QtTest>

using namespace vireko;

// Checks how the two display variables decide the session kind, and when the program should pick a
// Qt platform for itself. Each row builds a small environment and an argument list, and both
// answers are compared for it. The override is expected only under xwayland, and only if the user
// has not chosen a platform.
class DesktopSessionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void kindAndPlatform_data()
    {
        QTest::addColumn<QString>("wayland");  // empty: unset
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("override");  // empty: none
        using K = DesktopSession::Kind;
        const QStringList plain{"vireko"};
        QTest::newRow("x11") << "" << ":0" << "" << plain << int(K::x11) << "";
        // Both displays are set, so the program asks for xcb; a platform named by the user in the
        // rows below takes precedence.
        QTest::newRow("xwayland") << "wayland-0" << ":1" << "" << plain << int(K::xwayland) << "xcb";
        QTest::newRow("xwayland, user chose") << "wayland-0" << ":1" << "wayland" << plain << int(K::xwayland) << "";
        // A value of blanks counts as no choice, so the override still applies.
        QTest::newRow("xwayland, blank choice") << "wayland-0" << ":1" << "  " << plain << int(K::xwayland) << "xcb";
        QTest::newRow("xwayland, chosen on the command line")
            << "wayland-0" << ":1" << "" << QStringList{"vireko", "-platform", "wayland"} << int(K::xwayland) << "";
        // Two dashes and the form with an equals sign are recognised as well.
        QTest::newRow("xwayland, chosen with =")
            << "wayland-0" << ":1" << "" << QStringList{"vireko", "--platform=offscreen"} << int(K::xwayland) << "";
        // The option must match as a whole: "-platformx" is not "-platform".
        QTest::newRow("xwayland, other options")
            << "wayland-0" << ":1" << "" << QStringList{"vireko", "--toggle", "-platformx"} << int(K::xwayland)
            << "xcb";
        QTest::newRow("wayland only") << "wayland-0" << "" << "" << plain << int(K::waylandOnly) << "";
        // A blank WAYLAND_DISPLAY is treated as unset, which leaves plain x11.
        QTest::newRow("blank wayland") << " " << ":0" << "" << plain << int(K::x11) << "";
        QTest::newRow("nothing") << "" << "" << "" << plain << int(K::none) << "";
    }
    void kindAndPlatform()
    {
        QFETCH(QString, wayland);
        QFETCH(QString, display);
        QFETCH(QString, platform);
        QFETCH(QStringList, arguments);
        QFETCH(int, kind);
        QFETCH(QString, override);
        Env::Environment env;
        // Empty columns leave the variable out altogether, while the rows with blanks do insert
        // it, so both cases are covered.
        if (!wayland.isEmpty()) env.insert(QStringLiteral("WAYLAND_DISPLAY"), wayland);
        if (!display.isEmpty()) env.insert(QStringLiteral("DISPLAY"), display);
        if (!platform.isEmpty()) env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        QCOMPARE(int(DesktopSession::kind(env)), kind);
        // No override is compared as an empty string.
        QCOMPARE(DesktopSession::platformOverride(env, arguments).value_or(QString()), override);
    }
};

VIREKO_TEST(DesktopSessionTest)
#include "DesktopSessionTest.moc"
