// The whole road once: the real program under a private X server in a temporary home, an image written into
// a scratchpad, the pointer moved onto the hot zone with XTest, the drawer open with the item in the model,
// and a screenshot of the screen kept beside the test binary.
#include "app/platform/SingleInstance.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/RootImage.h"
#include "tests/support/ProgramHome.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XvfbServer.h"

#include <signal.h>
#include <sys/stat.h>
#include <QDir>
#include <QColor>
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


}  // namespace

class WholeRoadTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QProcessEnvironment env_;
    QString supportDir_;
    QString scratch_;
    std::unique_ptr<test::XvfbServer> server_;

    SingleInstance::Places places() const
    {
        Env::Environment env;
        env.insert(u"XDG_RUNTIME_DIR"_s, env_.value(u"XDG_RUNTIME_DIR"_s));
        return SingleInstance::standardPlaces(supportDir_, env);
    }
    QJsonObject state()
    {
        const std::optional<QByteArray> reply = SingleInstance::request(places(), "state", 10000);
        return reply ? QJsonDocument::fromJson(*reply).object() : QJsonObject();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // With a window manager, so the managed welcome window restacks above the panels first.
        server_ = std::make_unique<test::XvfbServer>(test::XvfbServer::Options{.windowManager = true});
        const test::ProgramHome place(dir_.path());
        QVERIFY(place.ready());
        scratch_ = place.scratch();
        env_ = place.environment(server_->display());
        supportDir_ = place.supportDir();
    }
    void cleanupTestCase() { server_.reset(); }

    void hoverOpensTheDrawerWithTheItem()
    {
        VIREKO_REQUIRE_X(*server_);
        QVERIFY2(QFile::exists(program), qPrintable(program));
        server_->movePointer(10, 400);
        // A grey desktop, so the black drawer shows against it.
        xcb_connection_t* c = server_->connection();
        const uint32_t grey = 0x808080;
        xcb_change_window_attributes(c, server_->root(), XCB_CW_BACK_PIXEL, &grey);
        xcb_clear_area(c, 0, server_->root(), 0, 0, 0, 0);
        server_->sync();
        QProcess process;
        process.setProcessEnvironment(env_);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, {});
        QVERIFY(process.waitForStarted());

        QTRY_VERIFY_WITH_TIMEOUT(state().value(u"engine"_s).toBool(), 15000);
        QCOMPARE(state().value(u"displays"_s).toInt(), 1);
        test::writeFile(scratch_ + u"/-work-app/session-1/scratchpad/chart.png"_s, test::makePng(64, 64, 7));
        QTRY_VERIFY_WITH_TIMEOUT(!state().value(u"items"_s).toArray().isEmpty(), 15000);
        QCOMPARE(state().value(u"openScreen"_s).toInt(), -1);
        const QImage closed = test::rootImage(c, server_->root(), QSize(1280, 800));
        QCOMPARE(closed.pixel(640, 60) & 0xffffff, grey);

        // Onto the hot zone at the top middle, then rest there.
        server_->movePointer(640, 3);
        server_->sync();
        QTRY_VERIFY_WITH_TIMEOUT(state().value(u"openScreen"_s).toInt() != -1, 5000);
        // The item is laid out in the open drawer: its tile is on the open display and shown.
        const QJsonArray items = state().value(u"items"_s).toArray();
        QTRY_COMPARE_WITH_TIMEOUT(state().value(u"drawerTiles"_s).toArray(), items, 5000);
        QTest::qWait(600);
        const QImage shot = test::rootImage(c, server_->root(), QSize(1280, 800));
        QVERIFY(!shot.isNull());
        const QString path = QStringLiteral(VIREKO_BINARY_DIR "/whole-road-open.png");
        QVERIFY(shot.save(path));
        // The drawer is drawn: dark pixels below the top band, right of the middle where no tile lies.
        QVERIFY(qGray(shot.pixel(800, 250)) < 60);
        // And the item's picture in it: the noise image fills far more strongly coloured pixels than the
        // drawer's own small marks do.
        int coloured = 0;
        for (int y = 0; y < 320; ++y)
            for (int x = 280; x < 1000; ++x)
                coloured += QColor(shot.pixel(x, y)).hsvSaturation() > 120 && qGray(shot.pixel(x, y)) > 40;
        QVERIFY2(coloured > 2000, qPrintable(QString::number(coloured)));

        // Away: it closes after the grace, and the desktop shows again where the drawer was.
        server_->movePointer(100, 600);
        server_->sync();
        QTRY_COMPARE_WITH_TIMEOUT(state().value(u"openScreen"_s).toInt(), -1, 5000);
        QCOMPARE(state().value(u"drawerTiles"_s).toArray(), QJsonArray());
        QTRY_COMPARE_WITH_TIMEOUT(test::rootImage(c, server_->root(), QSize(1280, 800)).pixel(640, 60) & 0xffffff, grey,
                                  3000);

        ::kill(pid_t(process.processId()), SIGTERM);
        QVERIFY(process.waitForFinished(15000));
        QCOMPARE(process.exitCode(), 0);
    }
};

VIREKO_TEST(WholeRoadTest)
#include "WholeRoadTest.moc"
