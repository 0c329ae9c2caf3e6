// The real vireko program in a private Wayland session (sway headless with XWayland), started as a user's
// desktop starts it there: WAYLAND_DISPLAY and DISPLAY set, no platform chosen, the session bus a private
// one that has a global-shortcuts portal of our own or none. Driven by the virtual pointer, wtype and the
// command line; outcomes read from the test-only state query. Waits are for states, with generous limits.
#pragma once

#include "tests/app/wayland/FakeShortcutPortal.h"
#include "tests/support/ProgramHome.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/WaylandSession.h"

#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace vireko::test {

class WaylandRig {
public:
    struct Options {
        // A global-shortcuts portal on the program's session bus.
        bool portal = false;
    };

    explicit WaylandRig(Options options);
    WaylandRig() : WaylandRig(Options{}) {}
    ~WaylandRig();
    WaylandRig(const WaylandRig&) = delete;
    WaylandRig& operator=(const WaylandRig&) = delete;

    WaylandSession& session() { return session_; }
    FakeShortcutPortal* portal() { return portal_.get(); }
    const ProgramHome& home() const { return home_; }

    // Starts the program and waits until its engine runs and its panel is up. False with `error()` set.
    bool start();
    bool stop() { return program_.stop(); }
    const QString& error() const { return error_.isEmpty() ? program_.error() : error_; }
    // Everything the program wrote, for a failure message.
    QString output();

    // The test-only questions (see RunningProgram); the portal of this process answers while they wait.
    QJsonObject state() const { return program_.state(); }
    bool waitFor(const RunningProgram::Condition& done, double seconds = 30) const
    {
        return program_.waitFor(done, seconds);
    }
    // The program's own command line (`--toggle` …) in the same environment; its exit code and its errors.
    struct Run {
        int exitCode = -1;
        QString errors;
    };
    Run command(const QStringList& arguments);

    QString addImage(const QString& name) { return program_.addImage(name); }
    // The pointer to a point at once, or there in small steps.
    bool moveTo(int x, int y);
    bool glideTo(int x, int y);
    // Rests the pointer on the top middle's hot zone and waits until a drawer is open.
    bool openByHover();
    // Moves the pointer down onto the empty desktop and waits until no drawer is open.
    bool closeByLeaving();
    bool isOpen() const;
    // The names of the top-level windows on XWayland (xwininfo), empty where it is not installed.
    QStringList topLevelNames() const;

private:
    QProcessEnvironment environment() const;

    Options options_;
    QTemporaryDir dir_;
    WaylandSession session_;
    std::unique_ptr<PrivateBus> bus_;
    std::unique_ptr<FakeShortcutPortal> portal_;
    ProgramHome home_;
    RunningProgram program_;
    QString error_;
    QByteArray output_;
    QPoint pointer_{0, 0};
};

}  // namespace vireko::test

#define VIREKO_WAYLAND_START(rig)                                                     \
    do {                                                                              \
        VIREKO_REQUIRE_WAYLAND((rig).session());                                      \
        QVERIFY2((rig).start(), qPrintable((rig).error() + u"\n"_s + (rig).output())); \
    } while (false)
