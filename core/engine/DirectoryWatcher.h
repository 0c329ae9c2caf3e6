// Watches folders for file events at any depth below them and hands the events, batched by a latency, to
// one handler on a work queue.
#pragma once

#include "core/engine/InotifyTree.h"
#include "core/queue/WorkQueue.h"

#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vireko {

struct DirectoryWatcherOptions {
    // Which folders below each watched path get watches (every one by default).
    WatchScope scope = {};
    // Stands in for inotify_add_watch, for tests.
    InotifyTree::WatchAdder addWatch = {};
    // First wait before watches that failed for want of resources are tried again; it doubles up to a minute.
    double retryDelay = 1.0;
};

class DirectoryWatcher final {
public:
    // The event paths and their flags, in the same order.
    using Handler = std::function<void(const QStringList& paths, const std::vector<std::uint32_t>& flags)>;
    using Flag = WatchFlag;
    using Scope = WatchScope;
    using Options = DirectoryWatcherOptions;

    // `queue` must outlive the watcher; without one the watcher makes its own ("vireko-fsevents").
    explicit DirectoryWatcher(QStringList paths, double latency = 0.25, bool noDefer = false,
                              WorkQueue* queue = nullptr, Handler handler = {}, Options options = {});
    ~DirectoryWatcher();  // stops
    DirectoryWatcher(const DirectoryWatcher&) = delete;
    DirectoryWatcher& operator=(const DirectoryWatcher&) = delete;

    // Sets the watches up on the calling thread (once); from then on every event is delivered on the queue.
    void start();
    // Drops the handler and ends the watching. Safe from any thread, the handler's own included; a delivery
    // already under way completes, none begins afterwards. A stopped watcher never starts again.
    void stop();
    // Whether the flags of one event ask the receiver to rescan the watched root.
    static bool mustRescan(std::uint32_t flags) { return (flags & Flag::rescanMask) != 0; }

    // Watches held now, over all paths.
    std::size_t watchCount() const;
    // Tests: handles a kernel event with `mask` (IN_Q_OVERFLOW, IN_UNMOUNT, IN_IGNORED, ...) on the root
    // watch of path number `root`, as if it had been read from the descriptor; on the queue.
    void simulateForTest(std::size_t root, std::uint32_t mask);

private:
    struct Box;
    struct Core;

    QStringList paths_;
    double latency_;
    bool noDefer_;
    WorkQueue* queue_;
    std::unique_ptr<ThreadQueue> ownQueue_;
    Options options_;
    std::shared_ptr<Box> box_;
    mutable std::mutex mutex_;  // guards the three below
    bool started_ = false;
    bool stopped_ = false;
    std::shared_ptr<Core> core_;
};

}  // namespace vireko
