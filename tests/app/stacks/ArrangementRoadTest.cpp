// The real program under a private X server with each of the other arrangements chosen: the turn stacks
// across a notch drawer, the side stacks and the edge column of the side pills. An image written into a
// scratchpad must show as a card in the open drawer (its tile on the open display), and each drawer is
// kept as a screenshot beside the test binary.
#include "app/platform/SingleInstance.h"
#include "core/model/UserDefaults.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XvfbServer.h"

#include <signal.h>
#include <sys/stat.h>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <memory>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

const QString program = QStringLiteral(VIREKO_BINARY_DIR "/../app/vireko");

QImage screenshot(xcb_connection_t* c, xcb_window_t root, QSize size)
{
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, 0, 0, quint16(size.width()), quint16(size.height()), ~0u),
        nullptr);
    if (!reply) return {};
    const QImage view(xcb_get_image_data(reply), size.width(), size.height(), QImage::Format_RGB32);
    QImage copy = view.copy();
    std::free(reply);
    return copy;
}

}  // namespace

class ArrangementRoadTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::XvfbServer> server_;

private Q_SLOTS:
    void initTestCase() { server_ = std::make_unique<test::XvfbServer>(test::XvfbServer::Options{.windowManager = true}); }
    void cleanupTestCase() { server_.reset(); }

    void drawerShowsTheItem_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QPoint>("hot");
        QTest::newRow("stacks") << u"stacks"_s << u"notch"_s << QPoint(640, 3);
        QTest::newRow("side stacks") << u"stacks"_s << u"pill-left"_s << QPoint(1, 400);
        QTest::newRow("edge column") << u"rail"_s << u"pill-right"_s << QPoint(1278, 400);
    }
    void drawerShowsTheItem()
    {
        QFETCH(QString, layout);
        QFETCH(QString, style);
        QFETCH(QPoint, hot);
        VIREKO_REQUIRE_X(*server_);
        QVERIFY2(QFile::exists(program), qPrintable(program));
        QTemporaryDir dir;
        const QString home = dir.filePath(u"home"_s);
        const QString scratch = dir.filePath(u"scratch"_s);
        for (const QString& folder : {home, scratch, dir.filePath(u"run"_s), dir.filePath(u"tmp"_s)}) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(chmod(QFile::encodeName(folder).constData(), 0700) == 0);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& name : env.keys())
            if (name.startsWith(u"VIREKO_"_s) || name == u"WAYLAND_DISPLAY"_s) env.remove(name);
        env.insert(u"HOME"_s, home);
        env.insert(u"XDG_CONFIG_HOME"_s, home + u"/.config"_s);
        env.insert(u"XDG_DATA_HOME"_s, home + u"/.local/share"_s);
        env.insert(u"XDG_RUNTIME_DIR"_s, dir.filePath(u"run"_s));
        env.insert(u"TMPDIR"_s, dir.filePath(u"tmp"_s));
        env.insert(u"VIREKO_SCRATCH_ROOT"_s, scratch);
        env.insert(u"VIREKO_TEST_QUERIES"_s, u"1"_s);
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        env.insert(u"DISPLAY"_s, QString::fromLatin1(server_->display()));
        QVERIFY(QDir().mkpath(home + u"/.config/vireko"_s));
        UserDefaults defaults(home + u"/.config/vireko/defaults.json"_s);
        QVERIFY(defaults.set(u"layout"_s, DefaultsValue(layout)));
        QVERIFY(defaults.set(u"displayStyle"_s, DefaultsValue(style)));
        const QString supportDir = home + u"/.local/share/Vireko"_s;
        auto state = [&] {
            Env::Environment e;
            e.insert(u"XDG_RUNTIME_DIR"_s, env.value(u"XDG_RUNTIME_DIR"_s));
            const std::optional<QByteArray> reply =
                SingleInstance::request(SingleInstance::standardPlaces(supportDir, e), "state", 10000);
            return reply ? QJsonDocument::fromJson(*reply).object() : QJsonObject();
        };

        server_->movePointer(640, 600);
        server_->sync();
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, {});
        QVERIFY(process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(state().value(u"engine"_s).toBool(), 15000);
        test::writeFile(scratch + u"/-work-app/session-1/scratchpad/chart.png"_s, test::makePng(64, 64, 7));
        QTRY_VERIFY_WITH_TIMEOUT(!state().value(u"items"_s).toArray().isEmpty(), 15000);
        const QJsonArray items = state().value(u"items"_s).toArray();

        server_->movePointer(hot.x(), hot.y());
        server_->sync();
        QTRY_VERIFY_WITH_TIMEOUT(state().value(u"openScreen"_s).toInt() != -1, 5000);
        // The one-card deck (or the column's tile) is laid out and shown in the open drawer.
        QTRY_COMPARE_WITH_TIMEOUT(state().value(u"drawerTiles"_s).toArray(), items, 5000);
        QTest::qWait(500);
        const QImage shot = screenshot(server_->connection(), server_->root(), QSize(1280, 800));
        QVERIFY(shot.save(QStringLiteral(VIREKO_BINARY_DIR "/arrangement-road-%1.png")
                              .arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'))));

        ::kill(pid_t(process.processId()), SIGTERM);
        QVERIFY(process.waitForFinished(15000));
        QCOMPARE(process.exitCode(), 0);
    }
};

VIREKO_TEST(ArrangementRoadTest)
#include "ArrangementRoadTest.moc"
