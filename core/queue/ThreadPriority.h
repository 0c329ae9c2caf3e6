// Scheduling classes for the program's threads and helper processes: latency-critical work keeps the normal
// class, bulk work goes where a busy machine takes from it first.
#pragma once

#include <sys/types.h>

namespace vireko::ThreadPriority {

// The nice level of bulk threads: low enough that compilers and the agent go first, high enough that a
// machine busy on every processor still leaves a start read its share.
inline constexpr int bulkNice = 5;

// The calling thread becomes a bulk thread: SCHED_BATCH at `bulkNice` (a thread's nice level never rises
// again without privileges, so this is for threads that do bulk work only). Whether both took.
bool lowerThisThread();

// The calling thread's policy, SCHED_BATCH or SCHED_OTHER, at its nice level as it stands: both ways are
// open to an unprivileged thread. Whether it took.
bool setBatch(bool batch);
bool isBatch();

// The lowest level of the best-effort I/O class for a process of this user's (0: the calling one): its
// reads queue behind everyone else's but are never starved outright, as the idle class can be under a
// steady load (a helper starved that long would be taken for hung). Whether it took.
bool setLowIo(pid_t pid);
// The I/O class (IOPRIO_CLASS_*) and level of a process, or -1 when it cannot be read.
int ioClass(pid_t pid);
int ioLevel(pid_t pid);

// While it lives, the calling thread runs as SCHED_BATCH; its policy before is restored after.
class BatchScope {
public:
    BatchScope() : wasBatch_(isBatch()) { setBatch(true); }
    ~BatchScope()
    {
        if (!wasBatch_) setBatch(false);
    }
    BatchScope(const BatchScope&) = delete;
    BatchScope& operator=(const BatchScope&) = delete;

private:
    bool wasBatch_;
};

}  // namespace vireko::ThreadPriority
