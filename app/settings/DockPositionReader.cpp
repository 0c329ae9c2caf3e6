// Running the desktop's setting readers one after the other and keeping the first known side.
#include "app/settings/DockPositionReader.h"

#include "app/platform/DesktopOpener.h"
#include "core/model/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

namespace vireko {

std::vector<DockPositionReader::Command> DockPositionReader::desktopCommands()
{
    return {
        {QStringLiteral("gsettings"),
         {QStringLiteral("get"), QStringLiteral("org.gnome.shell.extensions.dash-to-dock"),
          QStringLiteral("dock-position")}},
        // Without the extension's schema installed, the value may still be in the user's database.
        {QStringLiteral("dconf"),
         {QStringLiteral("read"), QStringLiteral("/org/gnome/shell/extensions/dash-to-dock/dock-position")}}};
}

DockPositionReader& DockPositionReader::shared()
{
    static QPointer<DockPositionReader> reader;
    if (!reader) reader = new DockPositionReader(desktopCommands(), QCoreApplication::instance());
    return *reader;
}

DockPositionReader::DockPositionReader(std::vector<Command> commands, QObject* parent)
    : QObject(parent), commands_(std::move(commands))
{
}

void DockPositionReader::refresh()
{
    if (reading()) return;
    run(0);
}

void DockPositionReader::run(size_t index)
{
    // Programs that are not installed are skipped without trying to start them.
    while (index < commands_.size() && QStandardPaths::findExecutable(commands_[index].program).isEmpty() &&
           !commands_[index].program.startsWith(u'/'))
        ++index;
    if (index >= commands_.size()) {
        conclude(std::nullopt);
        return;
    }
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        conclude(std::nullopt);
        return;
    }
    ChildProcess::Options options;
    options.program = commands_[index].program;
    options.arguments = commands_[index].arguments;
    options.output = pipe[1];
    const std::optional<pid_t> pid = ChildProcess::start(options);
    ::close(pipe[1]);
    if (!pid) {
        ::close(pipe[0]);
        run(index + 1);
        return;
    }
    running_ = *pid;
    // The setting is one short line, far below what the pipe holds, so it is read once the reader ends.
    QTimer::singleShot(timeoutMs, this, [this, pid = *pid] {
        if (running_ == pid) ::kill(pid, SIGKILL);
    });
    DesktopOpener::watch(*pid, [self = QPointer<DockPositionReader>(this), fd = pipe[0], index](int status) {
        QByteArray text;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < 65536)
            text.append(buffer, n);
        ::close(fd);
        if (!self) return;
        self->running_ = -1;
        const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        const std::optional<DockSide> side =
            ok ? PreviewDisplay::gnomeDockSide(QString::fromUtf8(text)) : std::nullopt;
        if (side)
            self->conclude(side);
        else
            self->run(index + 1);
    });
}

void DockPositionReader::conclude(std::optional<DockSide> side)
{
    const bool differs = side != side_;
    side_ = side;
    if (differs) Q_EMIT changed();
    Q_EMIT finished();
}

}  // namespace vireko
