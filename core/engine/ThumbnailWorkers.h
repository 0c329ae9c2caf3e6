// Stored thumbnails made off the engine's queue by helper processes, newest item first. libvips decodes
// best one image per process: threads of one process contend for its locks, and its vector code is not
// safe across them. A helper that crashes or overruns its time is killed and replaced; its item simply
// keeps no thumbnail.
#pragma once

#include "core/model/Date.h"

#include <sys/types.h>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace vireko {

class ThumbnailWorkers {
public:
    struct Job {
        QString id;
        QString source;  // the image file to read
        QString target;  // where its JPEG goes
        Date createdAt;
        qint64 maxPixel = 360;
    };
    // Runs on a worker's thread as each job ends: whether its thumbnail was written.
    using Done = std::function<void(const Job& job, bool made)>;

    static constexpr const char* helperName = "vireko-thumbnailer";
    // Far above what any image within the decode budget takes.
    static constexpr double defaultTimeout = 30.0;
    // A helper with nothing to do for this long is let go; the next job starts a new one.
    static constexpr double idleExit = 10.0;
    // Paths longer than this are refused by the helper, so that a damaged request cannot make it allocate.
    static constexpr std::uint32_t maxPathBytes = 65536;

    // `helper` is the executable started for each worker, with no arguments; it is never run through a shell.
    // The helpers get the priority of the thread that makes this object (its threads start them).
    ThumbnailWorkers(QString helper, int workers, Done done, double timeout = defaultTimeout);
    // Ends the threads and their helpers; jobs not started are dropped, a running one gets a second to end.
    ~ThumbnailWorkers();
    ThumbnailWorkers(const ThumbnailWorkers&) = delete;
    ThumbnailWorkers& operator=(const ThumbnailWorkers&) = delete;

    // Queues jobs; among everything queued the newest item is taken first.
    void add(std::vector<Job> jobs);
    // Blocks until no job is queued or running (tests and measurements).
    void waitIdle();
    // Helpers started so far, and jobs that ended with their helper crashed or timed out.
    qint64 started() const { return started_.load(); }
    qint64 lost() const { return lost_.load(); }

    // All processors but two, from 1 to 12, which leaves the application and the engine's queue room; each
    // helper holds at most one decoded image.
    static int defaultWorkers();
    // The helper next to the running executable, or in ../libexec beside its bin folder; empty when neither
    // exists.
    static QString defaultHelper();
    // A helper program of this name next to this executable or in the install folder's libexec.
    static QString findHelper(QLatin1StringView name);

    // The helper's side: answers requests read from `in` on `out` until `in` ends; the exit status.
    static int serve(int in, int out);
    // The request and reply as they travel; the request's paths are data, never a command line.
    static QByteArray encodeRequest(const Job& job);

private:
    struct Helper {
        pid_t pid = -1;
        int fd = -1;
    };
    struct Queued {
        Job job;
        std::uint64_t order;
        bool operator<(const Queued& other) const
        {
            // A priority queue gives its greatest first: the newest item, then the one queued first.
            if (job.createdAt != other.job.createdAt) return job.createdAt < other.job.createdAt;
            return order > other.order;
        }
    };

    void run();
    bool make(Helper& helper, const Job& job);
    bool spawn(Helper& helper);
    void finish(Helper& helper, bool kill);

    QString helper_;
    Done done_;
    double timeout_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::priority_queue<Queued> jobs_;
    std::uint64_t nextOrder_ = 0;
    int running_ = 0;
    bool stopping_ = false;
    double stopDeadline_ = 0;
    std::atomic<qint64> started_{0};
    std::atomic<qint64> lost_{0};
    std::vector<std::thread> threads_;
};

}  // namespace vireko
