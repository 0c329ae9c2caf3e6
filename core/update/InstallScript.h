// Handing the running install folder over to its verified replacement: the checks made before quitting,
// the reserved Trash entry, and the /bin/sh script that swaps the folders once Vireko has quit.
#pragma once

#include "core/update/UpdateFailure.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace vireko::InstallScript {

// The script's fixed text. Every value reaches it as a positional argument, never as script text:
// pid, new folder, target folder, Trash destination, its .trashinfo, status file.
const QString& text();

// What the script is started with.
struct Launch {
    QString program;  // "/bin/sh"
    QStringList arguments;

    bool operator==(const Launch&) const = default;
};

// $XDG_DATA_HOME/Trash, with ~/.local/share when the variable is unset or not absolute.
QString standardTrash();

// The updater's own folder in the support folder, where it stages and the script leaves its status.
QString workDir(const QString& supportDir);

// The file the script leaves in `workDir` when it put the old copy back; its first line names the step
// that failed ("copy" or "trash").
QString statusPath(const QString& workDir);
// The message for the status file, which is removed; nothing when there is none.
std::optional<QString> takeStatus(const QString& workDir);

// Checks that `target` is an install folder that can be moved away (it, its parent and the Trash writable),
// writes the script to workDir/install.sh and reserves the Trash entry ("Vireko " + Unix seconds) with its
// .trashinfo. Any failed check gives `notWritable` carrying `app`; a script that cannot be written gives
// `unpack`, as nothing could be installed.
std::variant<Launch, UpdateFailure> prepare(const QString& workDir, const QString& app, const QString& target,
                                            const QString& trashDir, qint64 pid, const QDateTime& now);

// Starts the script detached, so it outlives this process; false when it could not start.
bool start(const Launch& launch);

}  // namespace vireko::InstallScript
