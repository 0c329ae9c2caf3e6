// The real program run from a test, and its test-only questions.
#include "tests/support/RunningProgram.h"

#include "app/platform/SingleInstance.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestSupport.h"

#include <signal.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QStringList>
#include <QThread>
#include <QVariant>

namespace vireko::test {

using namespace Qt::StringLiterals;

// Runs the program as a child process and watches it from outside. `start` launches it and waits
// for a condition; after that `waitFor`, `holds` and `addImage` all judge by `state`, which sends
// a request to the program's instance socket and parses the JSON answer. The environment passed to
// `start` has to come from the same home, or the requests look for the socket elsewhere. `stop`
// ends the program in an orderly way, the destructor by force.
RunningProgram::RunningProgram(const ProgramHome& home) : home_(home)
{
}

RunningProgram::~RunningProgram()
{
    kill();
}

void RunningProgram::kill()
{
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(10000);
}

QString RunningProgram::path()
{
    return QStringLiteral(VIREKO_BINARY_DIR "/../app/vireko");
}

bool RunningProgram::start(const QProcessEnvironment& environment, QProcess::ProcessChannelMode channels,
                           const Condition& ready)
{
    if (!home_.ready()) {
        error_ = u"the private home could not be made"_s;
        return false;
    }
    if (!QFile::exists(path())) {
        error_ = u"no program at "_s + path();
        return false;
    }
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(channels);
    process_.start(path(), {});
    if (!process_.waitForStarted(30000)) {
        error_ = u"the program did not start: "_s + process_.errorString();
        return false;
    }
    // Until the program answers, the condition is given an empty object, so it must be false for
    // one or the wait ends too early.
    if (!waitFor(ready, 60)) {
        error_ = u"the program's engine did not start"_s;
        return false;
    }
    return true;
}

bool RunningProgram::stop()
{
    if (process_.state() == QProcess::NotRunning) return process_.exitCode() == 0;
    ::kill(pid_t(process_.processId()), SIGTERM);
    if (!process_.waitForFinished(30000)) return false;
    // A process that SIGTERM simply kills counts as a crash exit, so true means the program
    // handled the signal and returned 0.
    return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

QByteArray RunningProgram::request(const QByteArray& name, const QByteArray& argument) const
{
    // Serves only to find the socket; the runtime folder must be the one the program was started
    // with.
    Env::Environment env;
    env.insert(u"XDG_RUNTIME_DIR"_s, home_.runtime());
    const QByteArray line = argument.isEmpty() ? name : name + ' ' + argument;
    const std::optional<QByteArray> reply =
        SingleInstance::request(SingleInstance::standardPlaces(home_.supportDir(), env), line, 10000);
    // No reply and an empty reply look the same to the caller.
    return reply.value_or(QByteArray());
}

QJsonObject RunningProgram::state() const
{
    return QJsonDocument::fromJson(request("state")).object();
}

bool RunningProgram::waitFor(const Condition& done, double seconds) const
{
    QDeadlineTimer deadline(qint64(seconds * 1000));
    while (true) {
        // The state is looked at before the deadline, so even a wait of 0 seconds gets one look.
        if (done(state())) return true;
        if (deadline.hasExpired()) return false;
        // Lets Qt handle events in the test's own process while it waits.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(30);
    }
}

bool RunningProgram::holds(const Condition& kept, double seconds) const
{
    QDeadlineTimer deadline(qint64(seconds * 1000));
    while (true) {
        // A single failed look ends it, including an unanswered request if the condition rejects
        // an empty object.
        if (!kept(state())) return false;
        if (deadline.hasExpired()) return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(50);
    }
}

QString RunningProgram::addImage(const QString& name, int size, int seed, const QString& session)
{
    // Must be read before the file is written, or the new item could already be in the list and
    // never be recognised.
    const QStringList before = state().value(u"items"_s).toVariant().toStringList();
    writeFile(home_.scratch() + u"/-work-app/"_s + session + u"/scratchpad/"_s + name,
              makePng(size, size, seed));
    QString added;
    waitFor([&](const QJsonObject& s) {
        for (const QString& id : s.value(u"items"_s).toVariant().toStringList())
            if (!before.contains(id)) {
                added = id;
                return true;
            }
        return false;
    });
    // Stays empty when no new id turned up in time.
    return added;
}

}  // namespace vireko::test
