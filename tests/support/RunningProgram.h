// The real vireko program started from a test in a private home, and the test-only questions it answers on
// its instance socket: its state, polled until a condition holds (or for as long as one must keep holding),
// and an image an agent writes into a scratchpad, waited for until it is on the shelf.
#pragma once

#include "tests/support/ProgramHome.h"

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <functional>

namespace vireko::test {

class RunningProgram {
public:
    using Condition = std::function<bool(const QJsonObject&)>;

    // The program in `home` (which must outlive this).
    explicit RunningProgram(const ProgramHome& home);
    // Kills a program still running.
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // The vireko executable of this build.
    static QString path();

    QProcess& process() { return process_; }

    // Starts the program in `environment` and waits (generously) until its state meets `ready`. False with
    // `error()` set when the home is not ready, the program is missing, does not start or never gets ready.
    bool start(const QProcessEnvironment& environment, QProcess::ProcessChannelMode channels,
               const Condition& ready);
    // SIGTERM, then waits for the exit; true when it exited with 0.
    bool stop();
    // Kills the program at once when it still runs, and waits for its end.
    void kill();
    const QString& error() const { return error_; }

    // Sends a test-only request; empty when it does not answer.
    QByteArray request(const QByteArray& name, const QByteArray& argument = {}) const;
    // The program's test-only state (empty when it does not answer).
    QJsonObject state() const;
    // Polls the state until `done` holds or `seconds` pass (generous by default: the machine may be loaded),
    // running this process's events in between (a fake service of the test may have to answer).
    bool waitFor(const Condition& done, double seconds = 30) const;
    // Polls the state for `seconds` and is true when `kept` held at every poll: for what must not happen,
    // so a loaded machine can only make it miss a fault, never report one that is not there.
    bool holds(const Condition& kept, double seconds = 1.5) const;

    // Writes a PNG into a scratchpad of a session and waits until the item is on the shelf; its id (empty
    // when it never came).
    QString addImage(const QString& name, int size = 64, int seed = 7,
                     const QString& session = QStringLiteral("session-1"));

private:
    const ProgramHome& home_;
    QProcess process_;
    QString error_;
};

}  // namespace vireko::test
