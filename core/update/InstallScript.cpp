#include "core/update/InstallScript.h"

#include "core/model/AtomicFile.h"
#include "core/model/ChildProcess.h"
#include "core/model/VirekoPaths.h"
#include "core/update/InstallFolder.h"

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace vireko::InstallScript {

namespace {

// The new copy goes into a sibling folder first and is renamed into place, so a copy that fails half-way
// never leaves a broken install, and the old folder is moved away only once the new one is complete.
// Whatever fails, the old copy ends up where it was, is started again, and the status file says why.
const QString script =
    uR"sh(#!/bin/sh
pid="$1"
new="$2"
target="$3"
trash="$4"
info="$5"
status="$6"
next=""

relaunch() {
    setsid -f "$target/bin/vireko"
}

fail() {
    [ -n "$next" ] && rm -rf "$next"
    rm -f "$info"
    printf '%s\n' "$1" > "$status"
    relaunch
    exit 1
}

count=0
while kill -0 "$pid" 2>/dev/null && [ "$count" -lt 100 ]; do
    sleep 0.1
    count=$((count + 1))
done

next=$(mktemp -d "$target.update-XXXXXX") || { next=""; fail copy; }
cp -a "$new" "$next/copy" || fail copy
/bin/mv "$target" "$trash" || fail trash
if ! /bin/mv "$next/copy" "$target"; then
    /bin/mv "$trash" "$target"
    fail copy
fi
rmdir "$next"
/bin/rm -rf "$(dirname "$new")"
relaunch
)sh"_s;

bool writableFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && ::access(QFile::encodeName(path).constData(), W_OK | X_OK) == 0;
}

QString trashInfo(const QString& originalPath, const QDateTime& now)
{
    return u"[Trash Info]\nPath="_s + QString::fromLatin1(QUrl::toPercentEncoding(originalPath, "/")) +
           u"\nDeletionDate="_s + now.toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss"_s) + u'\n';
}

}  // namespace

const QString& text()
{
    return script;
}

QString standardTrash()
{
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.startsWith(u'/')) return dataHome + u"/Trash"_s;
    return VirekoPaths::homeDirectory() + u"/.local/share/Trash"_s;
}

QString workDir(const QString& supportDir)
{
    return supportDir + u"/Updates"_s;
}

QString statusPath(const QString& workDir)
{
    return workDir + u"/install-status"_s;
}

std::optional<QString> takeStatus(const QString& workDir)
{
    QFile file(statusPath(workDir));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QString step = QString::fromUtf8(file.readLine()).trimmed();
    file.close();
    file.remove();
    if (step == u"trash")
        return u"The old copy of Vireko couldn't be moved to the Trash, so the update wasn't installed."_s;
    return u"The new copy of Vireko couldn't be put in place, so the update wasn't installed."_s;
}

std::variant<Launch, UpdateFailure> prepare(const QString& workDir, const QString& app, const QString& target,
                                            const QString& trashDir, qint64 pid, const QDateTime& now)
{
    const UpdateFailure notWritable = UpdateFailure::notWritable(app);
    const QString cleanTarget = QDir::cleanPath(QFileInfo(target).absoluteFilePath());
    const QString parent = QFileInfo(cleanTarget).path();
    // Only a folder we recognise as ours is ever moved away.
    if (!InstallFolder::isInstallFolder(cleanTarget)) return notWritable;
    if (!writableFolder(parent) || !writableFolder(cleanTarget)) return notWritable;
    const QString files = trashDir + u"/files"_s;
    const QString infos = trashDir + u"/info"_s;
    QDir().mkpath(files);
    QDir().mkpath(infos);
    if (!writableFolder(files) || !writableFolder(infos)) return notWritable;
    if (!QFileInfo(app).isDir()) return UpdateFailure::of(UpdateFailure::Kind::unpack);

    const QString scriptPath = workDir + u"/install.sh"_s;
    if (!writeAtomically(scriptPath, script.toUtf8(), nullptr, 0644))
        return UpdateFailure::of(UpdateFailure::Kind::unpack);

    // Reserve the name the way the Trash does: the .trashinfo file is made first, exclusively.
    const QString base = u"Vireko "_s + QString::number(now.toSecsSinceEpoch());
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString name = attempt == 1 ? base : base + u' ' + QString::number(attempt);
        const QString destination = files + u'/' + name;
        const QString infoPath = infos + u'/' + name + u".trashinfo"_s;
        if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink()) continue;
        QFile info(infoPath);
        if (!info.open(QIODevice::WriteOnly | QIODevice::NewOnly)) continue;
        const QByteArray bytes = trashInfo(cleanTarget, now).toUtf8();
        if (info.write(bytes) != bytes.size() || !info.flush()) {
            info.remove();
            return notWritable;
        }
        info.close();
        return Launch{u"/bin/sh"_s,
                      {scriptPath, QString::number(pid), QFileInfo(app).absoluteFilePath(), cleanTarget,
                       destination, infoPath, statusPath(workDir)}};
    }
    return notWritable;
}

bool start(const Launch& launch)
{
    ChildProcess::Options options;
    options.program = launch.program;
    options.arguments = launch.arguments;
    options.workingDir = u"/"_s;
    options.error = STDERR_FILENO;
    options.detached = true;
    return ChildProcess::start(options).has_value();
}

}  // namespace vireko::InstallScript
