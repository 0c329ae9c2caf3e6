// The real program under a private X server with each of the other arrangements chosen: the turn stacks
// across a notch drawer, the side stacks and the edge column of the side pills. An image written into a
// scratchpad must show as a card in the open drawer (its tile on the open display), and each drawer is
// kept as a screenshot beside the test binary.
#include "app/platform/SingleInstance.h"
#include "core/model/UserDefaults.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/RootImage.h"
#include "tests/support/ProgramHome.h"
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
        const test::ProgramHome place(dir.path());
        QVERIFY(place.ready());
        const QString home = place.home();
        const QString scratch = place.scratch();
        const QProcessEnvironment env = place.environment(server_->display());
        QVERIFY(QDir().mkpath(home + u"/.config/vireko"_s));
        UserDefaults defaults(home + u"/.config/vireko/defaults.json"_s);
        QVERIFY(defaults.set(u"layout"_s, DefaultsValue(layout)));
        QVERIFY(defaults.set(u"displayStyle"_s, DefaultsValue(style)));
        const QString supportDir = place.supportDir();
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
        const QImage shot = test::rootImage(server_->connection(), server_->root(), QSize(1280, 800));
        QVERIFY(shot.save(QStringLiteral(VIREKO_BINARY_DIR "/arrangement-road-%1.png")
                              .arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'))));

        ::kill(pid_t(process.processId()), SIGTERM);
        QVERIFY(process.waitForFinished(15000));
        QCOMPARE(process.exitCode(), 0);
    }
};

VIREKO_TEST(ArrangementRoadTest)
#include "ArrangementRoadTest.moc"
