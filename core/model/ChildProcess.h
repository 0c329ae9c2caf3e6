// The one way this program starts another: every child begins with an empty signal mask and default signal
// dispositions, whatever the starting thread has blocked or ignored, and is never run through a shell.
#pragma once

#include <sys/types.h>
#include <QString>
#include <QStringList>
#include <optional>

namespace vireko {

class ChildProcess {
public:
    struct Options {
        // An absolute path, or a name looked up in $PATH.
        QString program;
        QStringList arguments;
        // Empty: the caller's folder.
        QString workingDir;
        // Descriptors that become the child's standard input, output and error; -1 gives it /dev/null.
        int input = -1;
        int output = -1;
        int error = -1;
        // The child leads a process group of its own, so that a kill of the group reaches what it starts.
        bool ownGroup = false;
        // The child leads a session of its own and outlives this process; it is reaped in the background.
        bool detached = false;
        // Bulk work: the child runs as SCHED_BATCH (at the normal class where the scheduler refuses it). Set
        // once it has started, so it reaches the threads the child makes, not any it made in its first moment.
        bool batch = false;
    };

    // The program's path as it would be started: absolute paths as they are (when executable), other names
    // from $PATH; empty when there is none.
    static QString resolve(const QString& program);

    // Starts the child; its pid, or nothing (errno set) when it could not start. A child that is not
    // detached must be waited for with `wait` or `reap`.
    static std::optional<pid_t> start(const Options& options);

    // Waits up to `timeoutMs` (negative: without a limit) for the child to end; its wait status, or nothing
    // when it still runs.
    static std::optional<int> wait(pid_t pid, int timeoutMs);
    // Kills the child (its whole group when it leads one) and waits for it.
    static void kill(pid_t pid, bool group);
    // Waits for the child on a thread of its own, so that it leaves no zombie; nothing is reported.
    static void reap(pid_t pid);
};

}  // namespace vireko
