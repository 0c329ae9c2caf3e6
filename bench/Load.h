// A busy machine for the benchmarks' loaded runs: child processes that spin at the normal priority, twice as
// many as there are processors, started and ended by the benchmark itself.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace vireko::bench {

class Spinners {
public:
    // Twice the processors when `count` is 0.
    explicit Spinners(int count = 0)
    {
        if (count <= 0) count = 2 * int(std::max(1u, std::thread::hardware_concurrency()));
        const pid_t parent = getpid();
        for (int i = 0; i < count; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                // Ends with the benchmark, however it ends.
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (getppid() != parent) _exit(0);
                volatile unsigned long long spin = 0;
                for (;;)
                    spin = spin * 6364136223846793005ull + 1442695040888963407ull;
            }
            if (pid > 0) pids_.push_back(pid);
        }
        // Let them take their processors before anything is measured.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ~Spinners()
    {
        for (pid_t pid : pids_)
            kill(pid, SIGKILL);
        for (pid_t pid : pids_)
            waitpid(pid, nullptr, 0);
    }
    Spinners(const Spinners&) = delete;
    Spinners& operator=(const Spinners&) = delete;

    int count() const { return int(pids_.size()); }

private:
    std::vector<pid_t> pids_;
};

// The load average over the last minute, as the kernel tells it.
inline double loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : 0;
}

}  // namespace vireko::bench
