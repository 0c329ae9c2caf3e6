// The benchmarks' own process: its memory figures from /proc, and measured parts run afresh in a child.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QByteArray>
#include <QFile>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace vireko::bench {

// A "VmHWM:" or "VmRSS:" line of /proc/self/status, in MiB.
inline double statusMiB(const char* key)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

// Runs this program again with `arguments` in a fresh process; true when it succeeded. (The child's own
// VmHWM is its peak: ru_maxrss of a spawned child also counts the parent's memory it ran in before exec.)
inline bool runChild(const char* self, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv{const_cast<char*>(self)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::fflush(stdout);
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace vireko::bench
