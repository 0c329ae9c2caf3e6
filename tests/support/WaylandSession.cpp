// The private Wayland session: sway headless, XWayland, the virtual-pointer client and wtype.
#include "tests/support/WaylandSession.h"

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

namespace vireko::test {

using namespace Qt::StringLiterals;

namespace {

const char* const rigUser = "vireko-rig";
const QString rigClient = QStringLiteral(VIREKO_BINARY_DIR "/vireko-wayland-rig-client");
constexpr int waitMs = 60000;

void stopProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning) return;
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished(15000);
    }
}

}  // namespace

WaylandSession::WaylandSession(Options options) : options_(std::move(options))
{
    start();
}

WaylandSession::~WaylandSession()
{
    if (pointer_) {
        pointer_->closeWriteChannel();
        if (!pointer_->waitForFinished(10000)) stopProcess(*pointer_);
    }
    // XWayland ends with its compositor.
    if (compositor_) stopProcess(*compositor_);
}

void WaylandSession::fail(const QString& message, bool missing)
{
    if (!error_.isEmpty()) return;
    error_ = message;
    missing_ = missing;
}

QString WaylandSession::log() const
{
    QFile file(home_ + u"/sway.log"_s);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll().right(4000));
}

void WaylandSession::asSessionUser(QProcess& process) const
{
    if (!switchUser_) return;
    const uid_t uid = uid_;
    const gid_t gid = gid_;
    process.setChildProcessModifier([uid, gid] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
    });
}

QProcessEnvironment WaylandSession::clientEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime_);
    env.insert(u"WAYLAND_DISPLAY"_s, QFileInfo(socket_).fileName());
    env.insert(u"DISPLAY"_s, QString::fromLatin1(display_));
    return env;
}

void WaylandSession::start()
{
    const QString sway = QStandardPaths::findExecutable(u"sway"_s);
    if (sway.isEmpty()) return fail(u"sway is not installed"_s, true);
    if (QStandardPaths::findExecutable(u"Xwayland"_s).isEmpty())
        return fail(u"Xwayland is not installed"_s, true);
    if (QStandardPaths::findExecutable(u"wtype"_s).isEmpty()) return fail(u"wtype is not installed"_s, true);
    if (!QFile::exists(rigClient))
        return fail(u"the rig's virtual-pointer client was not built (no wayland-client or wayland-scanner)"_s, true);
    if (!dir_.isValid()) return fail(u"no temporary folder"_s, false);

    home_ = dir_.path() + u"/home"_s;
    runtime_ = dir_.path() + u"/run"_s;
    if (!QDir().mkpath(home_) || !QDir().mkpath(runtime_)) return fail(u"the session's folders"_s, false);
    uid_ = ::getuid();
    gid_ = ::getgid();
    if (::geteuid() == 0) {
        // sway will not run as root ("Unable to drop root"): an unprivileged system user of our own.
        if (!::getpwnam(rigUser)) {
            const QString useradd = QStandardPaths::findExecutable(u"useradd"_s, {u"/usr/sbin"_s, u"/sbin"_s});
            if (useradd.isEmpty() ||
                QProcess::execute(useradd, {u"--system"_s, u"--no-create-home"_s, u"--home-dir"_s, u"/nonexistent"_s,
                                            u"--shell"_s, u"/usr/sbin/nologin"_s, QString::fromLatin1(rigUser)}) != 0)
                return fail(u"sway refuses root, and no unprivileged user could be made to run it"_s, true);
        }
        const passwd* user = ::getpwnam(rigUser);
        if (!user) return fail(u"no unprivileged user to run sway"_s, true);
        uid_ = user->pw_uid;
        gid_ = user->pw_gid;
        switchUser_ = true;
        if (::chmod(QFile::encodeName(dir_.path()).constData(), 0711) != 0 ||
            ::chown(QFile::encodeName(home_).constData(), uid_, gid_) != 0 ||
            ::chown(QFile::encodeName(runtime_).constData(), uid_, gid_) != 0)
            return fail(u"the session's folders could not be handed to the rig user"_s, false);
    }
    ::chmod(QFile::encodeName(runtime_).constData(), 0700);
    // The rig user may not reach the build tree (a checkout in a private folder): it runs its own copy.
    client_ = dir_.path() + u"/rig-client"_s;
    if (!QFile::copy(rigClient, client_) ||
        !QFile::setPermissions(client_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                            QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther))
        return fail(u"the virtual-pointer client could not be copied for the rig user"_s, false);

    // XWayland at once ("force"), and its display number written where we can read it.
    const QString displayFile = home_ + u"/display"_s;
    const QString config = home_ + u"/config"_s;
    {
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) return fail(u"the compositor's configuration"_s, false);
        file.write(QStringLiteral("xwayland force\n"
                                  "output HEADLESS-1 resolution %1x%2 position 0 0\n"
                                  "exec /bin/sh -c 'printf \"%s\\n\" \"$DISPLAY\" > %3'\n")
                       .arg(options_.size.width())
                       .arg(options_.size.height())
                       .arg(displayFile)
                       .toUtf8());
    }
    QProcessEnvironment env;
    env.insert(u"PATH"_s, u"/usr/local/bin:/usr/bin:/bin"_s);
    env.insert(u"HOME"_s, home_);
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime_);
    env.insert(u"WLR_BACKENDS"_s, u"headless"_s);
    env.insert(u"WLR_RENDERER"_s, u"pixman"_s);
    env.insert(u"WLR_LIBINPUT_NO_DEVICES"_s, u"1"_s);
    compositor_ = std::make_unique<QProcess>();
    compositor_->setProcessEnvironment(env);
    compositor_->setWorkingDirectory(home_);
    compositor_->setStandardOutputFile(home_ + u"/sway.log"_s);
    compositor_->setProcessChannelMode(QProcess::MergedChannels);
    asSessionUser(*compositor_);
    compositor_->start(sway, {u"-c"_s, config});
    if (!compositor_->waitForStarted(30000)) return fail(u"sway did not start"_s, false);

    QDeadlineTimer deadline(waitMs);
    while (display_.isEmpty() || socket_.isEmpty()) {
        if (compositor_->state() == QProcess::NotRunning) return fail(u"sway ended at start"_s, false);
        if (deadline.hasExpired()) return fail(u"sway did not bring up its socket and XWayland"_s, false);
        QFile file(displayFile);
        if (file.open(QIODevice::ReadOnly)) display_ = file.readAll().trimmed();
        for (const QString& name : QDir(runtime_).entryList({u"wayland-*"_s}, QDir::System))
            if (!name.endsWith(u".lock"_s)) socket_ = runtime_ + u"/"_s + name;
        QThread::msleep(50);
    }
    if (switchUser_) {
        // The X server lets in only the user it runs as; the program under test runs as ours.
        const passwd* self = ::getpwuid(::getuid());
        if (!self) return fail(u"no name for our own user"_s, false);
        while (true) {
            QProcess allow;
            allow.setProcessEnvironment(clientEnvironment());
            asSessionUser(allow);
            allow.start(client_, {u"allow-local-user"_s, QString::fromLocal8Bit(self->pw_name)});
            if (allow.waitForFinished(30000) && allow.exitStatus() == QProcess::NormalExit && allow.exitCode() == 0)
                break;
            if (deadline.hasExpired()) return fail(u"XWayland did not let us in"_s, false);
            QThread::msleep(100);
        }
    }
    pointer_ = std::make_unique<QProcess>();
    pointer_->setProcessEnvironment(clientEnvironment());
    pointer_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pointer_->start(client_, {u"pointer"_s});
    if (!pointer_->waitForStarted(30000)) return fail(u"the virtual-pointer client did not start"_s, false);
    while (!pointer_->canReadLine()) {
        if (deadline.hasExpired() || !pointer_->waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1))))
            return fail(u"the virtual-pointer client did not come up"_s, false);
    }
    if (pointer_->readLine().trimmed() != "ready") return fail(u"the virtual-pointer client failed"_s, false);
}

bool WaylandSession::pointerCommand(const QByteArray& line)
{
    if (!pointer_ || pointer_->state() != QProcess::Running) return false;
    pointer_->write(line + '\n');
    QDeadlineTimer deadline(waitMs);
    while (!pointer_->canReadLine()) {
        if (deadline.hasExpired() || !pointer_->waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1))))
            return false;
    }
    return pointer_->readLine().trimmed() == "ok";
}

bool WaylandSession::movePointer(int x, int y)
{
    return pointerCommand(QStringLiteral("move %1 %2 %3 %4")
                              .arg(x)
                              .arg(y)
                              .arg(options_.size.width())
                              .arg(options_.size.height())
                              .toLatin1());
}

bool WaylandSession::button(int button, bool down)
{
    return pointerCommand(QStringLiteral("button %1 %2").arg(button).arg(down ? 1 : 0).toLatin1());
}

bool WaylandSession::type(const QStringList& arguments)
{
    QProcess wtype;
    wtype.setProcessEnvironment(clientEnvironment());
    wtype.setProcessChannelMode(QProcess::ForwardedChannels);
    wtype.start(QStandardPaths::findExecutable(u"wtype"_s), arguments);
    return wtype.waitForFinished(waitMs) && wtype.exitStatus() == QProcess::NormalExit && wtype.exitCode() == 0;
}

}  // namespace vireko::test
