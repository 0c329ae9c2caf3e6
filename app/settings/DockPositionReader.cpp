// Running the desktop's setting readers one after the other and keeping the first known side.
#include "app/settings/DockPositionReader.h"

#include <QCoreApplication>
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
    if (process_) return;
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
    auto* process = new QProcess(this);
    process_ = process;
    process->setProgram(commands_[index].program);
    process->setArguments(commands_[index].arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::SeparateChannels);
    auto next = [this, process, index] {
        if (process_ != process) return;
        process_ = nullptr;
        process->deleteLater();
        const bool ok = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        const std::optional<DockSide> side =
            ok ? PreviewDisplay::gnomeDockSide(QString::fromUtf8(process->readAllStandardOutput()))
               : std::nullopt;
        if (side)
            conclude(side);
        else
            run(index + 1);
    };
    connect(process, &QProcess::finished, this, next);
    connect(process, &QProcess::errorOccurred, this, [next](QProcess::ProcessError error) {
        // A program that never started sends no finished signal.
        if (error == QProcess::FailedToStart) next();
    });
    QTimer::singleShot(timeoutMs, process, [process] {
        if (process->state() != QProcess::NotRunning) process->kill();
    });
    process->start();
}

void DockPositionReader::conclude(std::optional<DockSide> side)
{
    const bool differs = side != side_;
    side_ = side;
    if (differs) Q_EMIT changed();
    Q_EMIT finished();
}

}  // namespace vireko
