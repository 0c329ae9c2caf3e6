// Starting, waiting for and killing child processes.
#include "core/model/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sched.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <thread>
#include <vector>

extern char** environ;

namespace vireko {

namespace {

// The child's standard descriptor `target` reads from or writes to `fd`, or /dev/null.
int addStandard(posix_spawn_file_actions_t* actions, int fd, int target)
{
    if (fd >= 0) return posix_spawn_file_actions_adddup2(actions, fd, target);
    return posix_spawn_file_actions_addopen(actions, target, "/dev/null", target == 0 ? O_RDONLY : O_WRONLY, 0);
}

std::optional<int> reapNow(pid_t pid)
{
    int status = 0;
    for (;;) {
        const pid_t got = ::waitpid(pid, &status, WNOHANG);
        if (got == pid) return status;
        if (got < 0 && errno == EINTR) continue;
        // Gone already (reaped elsewhere): nothing runs any more.
        if (got < 0) return 0;
        return std::nullopt;
    }
}

double monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

}  // namespace

QString ChildProcess::resolve(const QString& program)
{
    if (program.isEmpty()) return {};
    if (program.contains(u'/')) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program);
}

std::optional<pid_t> ChildProcess::start(const Options& options)
{
    const QString path = resolve(options.program);
    if (path.isEmpty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    const QByteArray file = QFile::encodeName(path);
    std::vector<QByteArray> words;
    words.reserve(std::size_t(options.arguments.size()) + 1);
    words.push_back(file);
    for (const QString& argument : options.arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    // Whatever this process ignores or handles, the child starts from the defaults.
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigdefault(&attr, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (options.detached) {
        flags |= POSIX_SPAWN_SETSID;
    } else if (options.ownGroup) {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&attr, 0);
    }
    posix_spawnattr_setflags(&attr, flags);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int failed = addStandard(&actions, options.input, 0);
    if (!failed) failed = addStandard(&actions, options.output, 1);
    if (!failed) failed = addStandard(&actions, options.error, 2);
    // Descriptors opened without close-on-exec by any library stay with us.
    if (!failed) failed = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    const QByteArray folder = QFile::encodeName(options.workingDir);
    if (!failed && !folder.isEmpty()) failed = posix_spawn_file_actions_addchdir_np(&actions, folder.constData());

    pid_t pid = -1;
    if (!failed) failed = posix_spawn(&pid, file.constData(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (failed != 0) {
        errno = failed;
        return std::nullopt;
    }
    if (options.batch) {
        // glibc's posix_spawn leaves the scheduler flag unapplied here, so the class is set from outside;
        // a scheduler that refuses it leaves the child at the normal one.
        const sched_param param{};
        ::sched_setscheduler(pid, SCHED_BATCH, &param);
    }
    if (options.detached) reap(pid);
    return pid;
}

std::optional<int> ChildProcess::wait(pid_t pid, int timeoutMs)
{
    if (timeoutMs < 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) return 0;
        }
        return status;
    }
    if (auto status = reapNow(pid)) return status;
    const double deadline = monotonicMs() + timeoutMs;
    // A pidfd wakes us the moment the child ends; without one (an old kernel) short naps stand in.
    const int fd = int(::syscall(SYS_pidfd_open, pid, 0));
    int nap = 5;
    for (;;) {
        const double left = deadline - monotonicMs();
        if (left <= 0) break;
        if (fd >= 0) {
            pollfd ended{fd, POLLIN, 0};
            const int n = ::poll(&ended, 1, int(std::min(left, 1000.0)) + 1);
            if (n < 0 && errno != EINTR) break;
        } else {
            ::usleep(useconds_t(std::min<double>(nap, left) * 1000));
            nap = std::min(nap * 2, 100);
        }
        if (auto status = reapNow(pid)) {
            if (fd >= 0) ::close(fd);
            return status;
        }
    }
    if (fd >= 0) ::close(fd);
    return reapNow(pid);
}

void ChildProcess::kill(pid_t pid, bool group)
{
    if (pid <= 0) return;
    // The group goes first, while its leader is not yet reaped and its id cannot be reused.
    if (group) ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    wait(pid, -1);
}

void ChildProcess::reap(pid_t pid)
{
    std::thread([pid] { wait(pid, -1); }).detach();
}

}  // namespace vireko
