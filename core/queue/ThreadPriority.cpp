/*
 * Sets and reads Linux CPU and I/O scheduling through system calls, reporting failure by false or
 * -1. lowerThisThread joins setBatch with a nice change for the calling thread, while the I/O
 * functions take a pid and pack or unpack class and level in one integer. The kernel holds all the
 * state.
 */
#include "core/queue/ThreadPriority.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

namespace vireko::ThreadPriority {

namespace {

// From linux/ioprio.h, which not every set of headers carries.
constexpr int ioprioClassShift = 13;
constexpr int ioprioClassBestEffort = 2;
constexpr int ioprioLowestLevel = 7;
constexpr int ioprioWhoProcess = 1;

pid_t threadId()
{
    return pid_t(syscall(SYS_gettid));
}

}  // namespace

bool setBatch(bool batch)
{
    const sched_param param{};
    return sched_setscheduler(0, batch ? SCHED_BATCH : SCHED_OTHER, &param) == 0;
}

bool isBatch()
{
    return sched_getscheduler(0) == SCHED_BATCH;
}

bool lowerThisThread()
{
    const bool batch = setBatch(true);
    const id_t self = id_t(threadId());
    // A nice level of -1 is also a valid result, so only errno, cleared beforehand, shows a
    // failure.
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, self);
    const bool known = errno == 0;
    // Never raised: a thread already lower stays where it is.
    const bool niced = known && setpriority(PRIO_PROCESS, self, std::max(now, bulkNice)) == 0;
    return batch && niced;
}

bool setLowIo(pid_t pid)
{
    // Packs 2 << 13 | 7 = 16391, from which ioClass reads 2 and ioLevel 7.
    return syscall(SYS_ioprio_set, ioprioWhoProcess, pid,
                   (ioprioClassBestEffort << ioprioClassShift) | ioprioLowestLevel) == 0;
}

int ioClass(pid_t pid)
{
    const long value = syscall(SYS_ioprio_get, ioprioWhoProcess, pid);
    return value < 0 ? -1 : int(value >> ioprioClassShift);
}

int ioLevel(pid_t pid)
{
    const long value = syscall(SYS_ioprio_get, ioprioWhoProcess, pid);
    return value < 0 ? -1 : int(value & ((1 << ioprioClassShift) - 1));
}

}  // namespace vireko::ThreadPriority
