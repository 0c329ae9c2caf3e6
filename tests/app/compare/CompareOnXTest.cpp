// The compare panel on a real X server with a window manager: a click on it acts, and the window that held
// the keyboard keeps it. The test runs its second half in a child process whose Qt talks to the server.
#include "app/compare/CompareController.h"
#include "app/shelf/QtShelfPorts.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/XvfbServer.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QtTest>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

constexpr const char* childFlag = "VIREKO_COMPARE_ON_X";

xcb_window_t inputFocus(xcb_connection_t* c)
{
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t focus = reply ? reply->focus : XCB_NONE;
    std::free(reply);
    return focus;
}

void fake(xcb_connection_t* c, uint8_t type, uint8_t detail, int16_t x = 0, int16_t y = 0)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? root : XCB_NONE, x, y,
                        0);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

}  // namespace

// Runs in the child only, on the X server the parent started.
class CompareOnXChild : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clickOnThePanelLeavesTheKeyboardWhereItWas()
    {
        // A skip in initTestCase would end every later class of this executable too.
        if (qEnvironmentVariableIsEmpty(childFlag)) QSKIP("runs inside CompareOnXTest");
        xcb_connection_t* x = xcb_connect(nullptr, nullptr);
        QVERIFY(x && !xcb_connection_has_error(x));

        // A window that holds the keyboard, as the shelf's owner of the keys would.
        QWidget holder;
        holder.setWindowTitle(u"holder"_s);
        holder.setGeometry(40, 40, 200, 120);
        holder.show();
        holder.activateWindow();
        QTRY_COMPARE(QGuiApplication::focusWindow(), holder.windowHandle());
        const xcb_window_t before = inputFocus(x);

        QObject context;
        TimerScheduler scheduler(&context);
        MonotonicClock clock;
        CompareController controller(scheduler, clock);
        QImage a(200, 150, QImage::Format_RGB32), b(200, 150, QImage::Format_RGB32);
        a.fill(Qt::red);
        b.fill(Qt::blue);
        QTemporaryDir dir;
        QVERIFY(a.save(dir.filePath(u"a.png"_s)) && b.save(dir.filePath(u"b.png"_s)));
        controller.open(u"pair.png"_s,
                        {{0, QUrl::fromLocalFile(dir.filePath(u"a.png"_s)), Date(1), {}, {}},
                         {1, QUrl::fromLocalFile(dir.filePath(u"b.png"_s)), Date(2), {}, {}}},
                        QGuiApplication::primaryScreen(), std::nullopt, {}, QImage());
        QTRY_COMPARE(controller.phase(), CompareController::Phase::open);

        // Click the "Difference" chip through the server.
        CompareView& view = controller.panel()->view();
        QTRY_VERIFY(!view.isAnimating());
        const QRectF chip = view.cardTransform().mapRect(view.layout().chips[2]);
        const QPoint at = view.mapToGlobal(chip.center().toPoint());
        fake(x, XCB_MOTION_NOTIFY, 0, int16_t(at.x()), int16_t(at.y()));
        fake(x, XCB_BUTTON_PRESS, 1);
        fake(x, XCB_BUTTON_RELEASE, 1);
        QTRY_COMPARE(controller.state().mode(), CompareMode::difference);

        QTest::qWait(100);
        QCOMPARE(inputFocus(x), before);
        QCOMPARE(QGuiApplication::focusWindow(), holder.windowHandle());
        xcb_disconnect(x);
    }
};

VIREKO_TEST(CompareOnXChild)

class CompareOnXTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void panelNeverTakesTheKeyboard()
    {
        if (!qEnvironmentVariableIsEmpty(childFlag)) QSKIP("the child's half is CompareOnXChild");
        test::XvfbServer server(test::XvfbServer::Options{{1280, 800}, true, false});
        VIREKO_REQUIRE_X(server);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        env.insert(u"DISPLAY"_s, QString::fromLatin1(server.display()));
        env.insert(u"VIREKO_TEST_ONLY"_s, u"CompareOnXChild"_s);
        env.insert(QString::fromLatin1(childFlag), u"1"_s);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            qWarning("%s", output.constData());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QVERIFY(output.contains("clickOnThePanelLeavesTheKeyboardWhereItWas"));
    }
};

VIREKO_TEST(CompareOnXTest)
#include "CompareOnXTest.moc"
