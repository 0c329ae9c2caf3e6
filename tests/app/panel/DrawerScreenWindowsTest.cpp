// The preview and the compare viewer open on the screen of the open drawer, as the program wires them
// (the shelf model host, its preview host and compare port, the panel controller over Qt's own screens).
// Qt's screens here are two offscreen screens side by side: the test runs itself again in a child process
// with the offscreen platform set up that way.
#include "app/compare/ComparePanel.h"
#include "app/items/QtItemPorts.h"
#include "app/panel/PanelController.h"
#include "app/platform/ScreenIds.h"
#include "app/preview/PreviewPanel.h"
#include "app/shelf/ShelfModelAdapter.h"
#include "app/shelf/ShelfModelHost.h"
#include "core/model/UserDefaults.h"
#include "core/settings/AppSettings.h"
#include "core/shelf/ShelfModel.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using namespace vireko;

namespace {

// Checks that the preview and the compare viewer open wholly on the screen whose drawer is open,
// using the second of two screens. The one test method runs in two roles: the outer process
// describes the screens in a file, starts the same program again with this variable set, and
// judges it by its exit and its output. The child finds the variable set and does the real checks.
// It builds the host over a temporary home, syncs the panels so that each screen has a layout,
// marks the drawer open and only then asks for the two windows.
const char* const childFlag = "VIREKO_TEST_TWO_SCREENS";

}  // namespace

class DrawerScreenWindowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void previewAndCompareOpenOnTheDrawersScreen()
    {
        // Each path through this branch ends in a return or a failed check, so the code after it
        // runs only in the child. The child has the variable set and therefore starts no further
        // process.
        if (qEnvironmentVariable(childFlag) != QLatin1String("1")) {
            // Runs this test again where Qt has two screens.
            QTemporaryDir dir;
            const QString config = dir.filePath(QStringLiteral("screens.json"));
            // The right screen begins at x = 1280, where the left one ends, so a window placed
            // further left fails the checks. A dpr of 1 keeps logical units and pixels equal.
            test::writeFile(config, R"({"screens": [
                {"name": "left", "x": 0, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96, "dpr": 1},
                {"name": "right", "x": 1280, "y": 0, "width": 1600, "height": 900, "logicalDpi": 96, "dpr": 1}]})");
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(childFlag), QStringLiteral("1"));
            // Qt picks its platform plugin and screens when the application object is made, so
            // this has to be in place before the child starts.
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
            env.insert(QStringLiteral("VIREKO_TEST_ONLY"), QStringLiteral("DrawerScreenWindowsTest"));
            child.setProcessEnvironment(env);
            // Joins the error stream to the output, so a failure message below shows all that the
            // child printed.
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(), {});
            // Five minutes leaves room for both 30 s waits in the child. The call also returns
            // false when the child could not be started.
            QVERIFY(child.waitForFinished(300000));
            const QByteArray output = child.readAll();
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
            // An exit code of 0 alone would also fit a child that ran no test at all; the PASS
            // line proves that this method ran. Renaming the class or the method means changing
            // this text too.
            QVERIFY2(output.contains("PASS   : DrawerScreenWindowsTest::previewAndCompareOpenOnTheDrawersScreen()"),
                     output.constData());
            return;
        }

        const QList<QScreen*> screens = QGuiApplication::screens();
        QCOMPARE(screens.size(), 2);
        QScreen* right = screens.at(1);
        // The target must not be the primary screen, or a window that ignored the open drawer
        // could land there by default and still pass.
        QVERIFY(QGuiApplication::primaryScreen() != right);
        const std::uint32_t display = ScreenIds::displayNumber(*right, nullptr);

        // Declared before the settings, host and panels, so the directory is removed only after
        // they are gone.
        QTemporaryDir home;
        QDir().mkpath(home.filePath(QStringLiteral("claude/projects")));
        QDir().mkpath(home.filePath(QStringLiteral("scratch")));
        const Env::Environment env{{"HOME", home.path()},
                                   {"VIREKO_SUPPORT_DIR", home.filePath(QStringLiteral("support"))},
                                   {"VIREKO_CLAUDE_HOME", home.filePath(QStringLiteral("claude"))},
                                   {"VIREKO_SCRATCH_ROOT", home.filePath(QStringLiteral("scratch"))}};
        UserDefaults defaults(home.filePath(QStringLiteral("defaults.json")));
        AppSettings settings(defaults, env);
        ShelfModelHost host(settings, env, 1.0, qtItemPorts());
        PanelController panels(host.adapter(), settings, nullptr);
        panels.syncPanels();
        ShelfModel& model = host.adapter().model();
        // The drawer can be opened for this display only once the sync has given it a layout.
        QVERIFY(model.layouts().contains(display));
        model.drawerChanged(display);
        QCOMPARE(model.openScreen(), std::optional(display));

        // An image with an older version beside its current file.
        const QString older = home.filePath(QStringLiteral("older.png"));
        const QString current = home.filePath(QStringLiteral("current.png"));
        test::writeFile(older, test::makePng(320, 200, 3));
        test::writeFile(current, test::makePng(320, 200, 4));
        ShelfItem item;
        item.id = QStringLiteral("item-1");
        item.kind = ShelfItemKind::image;
        item.title = QStringLiteral("chart.png");
        item.fileURL = QUrl::fromLocalFile(current);
        item.width = 320;
        item.height = 200;
        // The older version gives the compare viewer a second picture to set beside the current
        // file.
        item.versions = QList<ItemVersion>{{QUrl::fromLocalFile(older), Date::now(), std::nullopt, 320, 200}};

        PreviewPanel& preview = host.adapter().previewHost().panel();
        model.preview(item);
        QTRY_VERIFY_WITH_TIMEOUT(preview.isVisible(), 30000);
        // The whole window must lie on the right screen; one that straddles the border at x = 1280
        // fails.
        QVERIFY2(right->geometry().contains(preview.geometry()),
                 qPrintable(QStringLiteral("preview at %1,%2").arg(preview.x()).arg(preview.y())));

        model.compare(item);
        // The compare panel may not exist yet while this is polled, so the pointer is tested
        // before its visibility.
        QTRY_VERIFY_WITH_TIMEOUT(host.compare().panel() && host.compare().panel()->isVisible(), 30000);
        const QRect compared = host.compare().panel()->geometry();
        QVERIFY2(right->geometry().contains(compared),
                 qPrintable(QStringLiteral("compare at %1,%2").arg(compared.x()).arg(compared.y())));
    }
};

VIREKO_TEST(DrawerScreenWindowsTest)
#include "DrawerScreenWindowsTest.moc"
