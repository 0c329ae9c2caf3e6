// The vireko program itself in a temporary home: it captures, answers a second launch, takes over the socket
// of a run that was killed, and ends with status 0 on SIGTERM with everything in the store.
#include "app/platform/SingleInstance.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/ProgramHome.h"
#include "tests/support/TestSupport.h"

#include <signal.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace vireko;
using namespace Qt::StringLiterals;

namespace {

const QString program = QStringLiteral(VIREKO_BINARY_DIR "/../app/vireko");

}  // namespace

class ShellRunTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QProcessEnvironment env_;
    QString supportDir_;
    QString scratch_;

    SingleInstance::Places places() const
    {
        Env::Environment env;
        env.insert(u"XDG_RUNTIME_DIR"_s, env_.value(u"XDG_RUNTIME_DIR"_s));
        return SingleInstance::standardPlaces(supportDir_, env);
    }

    std::unique_ptr<QProcess> launch()
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env_);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(program, {});
        if (!process->waitForStarted()) return nullptr;
        return process;
    }

    QJsonObject state()
    {
        const std::optional<QByteArray> reply = SingleInstance::request(places(), "state", 10000);
        return reply ? QJsonDocument::fromJson(*reply).object() : QJsonObject();
    }

    // The store's index as the last flush wrote it.
    QJsonObject index() const
    {
        return QJsonDocument::fromJson(test::readFile(supportDir_ + u"/index.json"_s)).object();
    }

    static bool terminate(QProcess& process, int signal = SIGTERM)
    {
        ::kill(static_cast<pid_t>(process.processId()), signal);
        return process.waitForFinished(15000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(program), qPrintable(program));
        const test::ProgramHome place(dir_.path());
        QVERIFY(place.ready());
        scratch_ = place.scratch();
        env_ = place.environment({}, u"offscreen"_s);
        supportDir_ = place.supportDir();
    }

    void capturesAnswersASecondLaunchAndEndsCleanOnSigterm()
    {
        auto first = launch();
        QVERIFY(first);
        const QJsonObject started = state();
        QVERIFY2(started.value(u"engine"_s).toBool(), "the engine runs");
        QCOMPARE(started.value(u"pid"_s).toInteger(), first->processId());
        QCOMPARE(started.value(u"supportDir"_s).toString(), supportDir_);

        // An image the agent writes into a scratchpad reaches the store.
        test::writeFile(scratch_ + u"/-work-app/session-1/scratchpad/chart.png"_s, test::makePng(64, 64, 7));
        QString id;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QJsonArray items = state().value(u"items"_s).toArray();
                if (!items.isEmpty()) id = items.first().toString();
                return !id.isEmpty();
            }(),
            15000);

        // A second launch tells the first and ends with status 0.
        auto second = launch();
        QVERIFY(second);
        QVERIFY(second->waitForFinished(15000));
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(state().value(u"reopens"_s).toInt(), 1);
        QCOMPARE(state().value(u"pid"_s).toInteger(), first->processId());

        // A hide sent just before SIGTERM is in the store the process leaves.
        QCOMPARE(SingleInstance::request(places(), "hide " + id.toUtf8()), QByteArray("ok"));
        QVERIFY(terminate(*first));
        const QJsonObject stored = index();
        QVERIFY(stored.value(u"hidden"_s).toArray().contains(id));
        QVERIFY(!stored.value(u"items"_s).toObject().contains(id) &&
                !stored.value(u"items"_s).toArray().contains(id));
    }

    void takesOverAfterAKilledRunWithDamagedSettings()
    {
        auto killed = launch();
        QVERIFY(killed);
        QVERIFY(!state().isEmpty());
        killed->kill();
        QVERIFY(killed->waitForFinished(5000));
        QVERIFY(QFile::exists(places().socketPath));
        // A damaged settings file does not stop the next start either: it is moved aside.
        const QString defaults = env_.value(u"XDG_CONFIG_HOME"_s) + u"/vireko/defaults.json"_s;
        test::writeFile(defaults, "{\"retentionDays\": ");

        auto next = launch();
        QVERIFY(next);
        const QJsonObject answered = state();
        QCOMPARE(answered.value(u"pid"_s).toInteger(), next->processId());
        QVERIFY(answered.value(u"engine"_s).toBool());
        const QStringList aside = QDir(QFileInfo(defaults).absolutePath())
                                      .entryList({u"defaults.unreadable-*.json"_s}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        // Ctrl+C ends it as cleanly as SIGTERM.
        QVERIFY(terminate(*next, SIGINT));
    }
};

VIREKO_TEST(ShellRunTest)
#include "ShellRunTest.moc"
