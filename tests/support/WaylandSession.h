// A private Wayland session for tests: sway on its headless backend (software rendering, no input devices)
// with XWayland started at once, the pointer driven through the rig's own virtual-pointer client and keys
// typed with wtype. sway refuses to run as root, so under root the fixture runs it as an unprivileged
// system user it makes ("vireko-rig") and lets root onto that XWayland's access list. Everything it starts
// is stopped by pid at the end.
#pragma once

#include <sys/types.h>
#include <QByteArray>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace vireko::test {

class WaylandSession {
public:
    struct Options {
        QSize size{1280, 800};
    };

    explicit WaylandSession(Options options);
    WaylandSession() : WaylandSession(Options{}) {}
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    // As with XvfbServer: `missing()` says that something needed is not installed or not allowed here (the
    // test skips), else a session that is not running failed to start (the test fails).
    bool running() const { return error_.isEmpty(); }
    bool missing() const { return missing_; }
    const QString& error() const { return error_; }

    const QSize& size() const { return options_.size; }
    // XWayland's ":N", for DISPLAY.
    const QByteArray& display() const { return display_; }
    // The compositor's socket, as an absolute path for WAYLAND_DISPLAY.
    const QString& waylandSocket() const { return socket_; }

    // Each returns once the compositor has handled the input; false when the client is gone.
    bool movePointer(int x, int y);
    bool button(int button, bool down);
    // Runs wtype with these arguments ("-M", "ctrl", "-k", "space", …) and waits for it.
    bool type(const QStringList& arguments);
    // What the compositor wrote, for a failure message.
    QString log() const;

private:
    void start();
    bool pointerCommand(const QByteArray& line);
    void asSessionUser(QProcess& process) const;
    QProcessEnvironment clientEnvironment() const;
    void fail(const QString& message, bool missing);

    Options options_;
    QTemporaryDir dir_;
    QString home_;
    QString runtime_;
    QString client_;  // the virtual-pointer client, copied where the rig user can run it
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    bool switchUser_ = false;
    QByteArray display_;
    QString socket_;
    QString error_;
    bool missing_ = false;
    std::unique_ptr<QProcess> compositor_;
    std::unique_ptr<QProcess> pointer_;
};

}  // namespace vireko::test

#define VIREKO_REQUIRE_WAYLAND(session)                                      \
    do {                                                                     \
        if (!(session).running()) {                                          \
            if ((session).missing()) QSKIP(qPrintable((session).error()));   \
            QFAIL(qPrintable((session).error() + QStringLiteral("\n") + (session).log())); \
        }                                                                    \
    } while (false)
