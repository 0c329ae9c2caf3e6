#include "core/engine/DirectoryWatcher.h"

#include <sys/inotify.h>
#include <QFile>
#include <QHash>
#include <algorithm>
#include <atomic>
#include <thread>

namespace vireko {

namespace {
constexpr double longestRetryWait = 60.0;
}

// The handler behind a lock, shared with everything the queue may still run after the watcher is gone.
struct DirectoryWatcher::Box {
    std::mutex lock;
    std::shared_ptr<const Handler> handler;

    std::shared_ptr<const Handler> get()
    {
        std::lock_guard guard(lock);
        return handler;
    }
    void clear()
    {
        std::shared_ptr<const Handler> gone;
        std::lock_guard guard(lock);
        gone.swap(handler);
    }
};

// The running part: the trees, their queue registrations and the batch. Touched on the queue only, except
// by `begin`, which runs before anything is registered. Work left on the queue holds it weakly, so it
// ends with its watcher (or with the queue work that runs at that moment).
struct DirectoryWatcher::Core : std::enable_shared_from_this<Core> {
    struct Root {
        std::unique_ptr<InotifyTree> tree;
        int registeredFd = -1;
        WorkQueue::Id readable = 0;
        WorkQueue::Id retryTimer = 0;
        double retryWait = 0;
    };

    WorkQueue& queue;
    std::shared_ptr<Box> box;
    double latency;
    bool noDefer;
    double retryDelay;
    std::vector<Root> roots;
    QStringList paths;
    std::vector<std::uint32_t> flags;
    QHash<QString, qsizetype> index;  // path -> place in the batch, so that repeated events merge
    WorkQueue::Id deliveryTimer = 0;
    bool delivered = false;
    double lastDelivery = 0;
    std::atomic<bool> stopped{false};
    std::atomic<std::size_t> watches{0};

    Core(WorkQueue& queue, std::shared_ptr<Box> box, double latency, bool noDefer, double retryDelay)
        : queue(queue), box(std::move(box)), latency(latency), noDefer(noDefer), retryDelay(retryDelay)
    {
    }

    ~Core()
    {
        for (const Root& root : roots) {
            if (root.readable) queue.cancel(root.readable);
            if (root.retryTimer) queue.cancel(root.retryTimer);
        }
        if (deliveryTimer) queue.cancel(deliveryTimer);
    }

    template <class F>
    WorkQueue::Task weakly(F work)
    {
        return [weak = weak_from_this(), work = std::move(work)] {
            const auto core = weak.lock();
            if (core && !core->stopped) work(*core);
        };
    }

    void begin(const QStringList& folders, const Options& options)
    {
        InotifyTree::Events events;
        for (const QString& folder : folders) {
            Root root;
            root.tree = std::make_unique<InotifyTree>(folder, options.scope, options.addWatch);
            root.retryWait = retryDelay;
            root.tree->attach(false, events);
            roots.push_back(std::move(root));
        }
        countWatches();
        add(events);
        if (queue.isCurrent())
            settle();
        else
            queue.post(weakly([](Core& core) { core.settle(); }));
    }

    void onReadable(std::size_t i)
    {
        InotifyTree::Events events;
        roots[i].tree->read(events);
        add(events);
        settle();
    }

    void onRetry(std::size_t i)
    {
        Root& root = roots[i];
        root.retryTimer = 0;
        InotifyTree::Events events;
        root.tree->retry(events);
        root.retryWait = std::min(root.retryWait * 2, longestRetryWait);
        add(events);
        settle();
    }

    void simulate(std::size_t i, std::uint32_t mask)
    {
        if (i >= roots.size()) return;
        InotifyTree& tree = *roots[i].tree;
        inotify_event event{};
        event.wd = (mask & IN_Q_OVERFLOW) ? -1 : tree.rootWatch();
        event.mask = mask;
        InotifyTree::Events events;
        tree.process(reinterpret_cast<const char*>(&event), sizeof event, events);
        add(events);
        settle();
    }

    void add(const InotifyTree::Events& events)
    {
        for (const InotifyTree::Event& event : events) {
            QString path = QFile::decodeName(QByteArray::fromStdString(event.path));
            if (const auto known = index.constFind(path); known != index.cend()) {
                flags[static_cast<std::size_t>(*known)] |= event.flags;
                continue;
            }
            index.insert(path, paths.size());
            paths.push_back(std::move(path));
            flags.push_back(event.flags);
        }
    }

    // Brings registrations and retries in line with the trees, then lets the batch go when it is due.
    void settle()
    {
        if (stopped) return;
        for (std::size_t i = 0; i < roots.size(); ++i) {
            Root& root = roots[i];
            if (root.tree->fd() != root.registeredFd) {
                if (root.readable) queue.cancel(root.readable);
                root.readable = 0;
                root.registeredFd = root.tree->fd();
                if (root.registeredFd >= 0)
                    root.readable = queue.whenReadable(root.registeredFd,
                                                       weakly([i](Core& core) { core.onReadable(i); }));
            }
            if (!root.tree->needsRetry())
                root.retryWait = retryDelay;
            else if (!root.retryTimer)
                root.retryTimer = queue.after(root.retryWait, weakly([i](Core& core) { core.onRetry(i); }));
        }
        countWatches();
        schedule();
    }

    void countWatches()
    {
        std::size_t count = 0;
        for (const Root& root : roots)
            count += root.tree->watchCount();
        watches = count;
    }

    // The first events of a quiet period go at once with no-defer; everything else waits out the latency.
    void schedule()
    {
        if (paths.isEmpty() || deliveryTimer) return;
        const double now = queue.now();
        if (noDefer && (!delivered || now - lastDelivery >= latency)) {
            deliver();
            return;
        }
        const double wait = noDefer ? lastDelivery + latency - now : latency;
        deliveryTimer = queue.after(std::max(0.0, wait), weakly([](Core& core) {
                                        core.deliveryTimer = 0;
                                        core.deliver();
                                    }));
    }

    // The handler runs outside the lock and may stop the watcher; nothing here touches the core after it.
    void deliver()
    {
        if (paths.isEmpty()) return;
        delivered = true;
        lastDelivery = queue.now();
        QStringList batchPaths;
        batchPaths.swap(paths);
        std::vector<std::uint32_t> batchFlags;
        batchFlags.swap(flags);
        index.clear();
        if (const auto handler = box->get()) (*handler)(batchPaths, batchFlags);
    }
};

DirectoryWatcher::DirectoryWatcher(QStringList paths, double latency, bool noDefer, WorkQueue* queue,
                                   Handler handler, Options options)
    : paths_(std::move(paths)),
      latency_(latency),
      noDefer_(noDefer),
      queue_(queue),
      options_(std::move(options)),
      box_(std::make_shared<Box>())
{
    if (handler) box_->handler = std::make_shared<const Handler>(std::move(handler));
}

DirectoryWatcher::~DirectoryWatcher()
{
    stop();
    // A watcher dropped on its own queue cannot join that queue's thread from inside it: another thread
    // ends the queue once the work under way has returned.
    if (ownQueue_ && ownQueue_->isCurrent()) std::thread([queue = std::move(ownQueue_)] {}).detach();
}

void DirectoryWatcher::start()
{
    std::shared_ptr<Core> core;
    {
        std::lock_guard guard(mutex_);
        if (started_ || stopped_) return;
        started_ = true;
        if (!queue_) {
            ownQueue_ = std::make_unique<ThreadQueue>("vireko-fsevents", false);
            queue_ = ownQueue_.get();
        }
        core = std::make_shared<Core>(*queue_, box_, latency_, noDefer_, options_.retryDelay);
        core_ = core;
    }
    // Outside the lock: on the queue's own thread the first delivery may run in here, and its handler may
    // stop the watcher.
    core->begin(paths_, options_);
}

void DirectoryWatcher::stop()
{
    box_->clear();
    std::shared_ptr<Core> core;
    {
        std::lock_guard guard(mutex_);
        stopped_ = true;
        core.swap(core_);
    }
    if (core) core->stopped = true;
    // The core ends here, or, when the queue is running its work right now, as soon as that returns.
}

std::size_t DirectoryWatcher::watchCount() const
{
    std::lock_guard guard(mutex_);
    return core_ ? core_->watches.load() : 0;
}

void DirectoryWatcher::simulateForTest(std::size_t root, std::uint32_t mask)
{
    std::shared_ptr<Core> core;
    {
        std::lock_guard guard(mutex_);
        core = core_;
    }
    if (!core) return;
    auto work = core->weakly([root, mask](Core& c) { c.simulate(root, mask); });
    if (queue_->isCurrent())
        work();
    else
        queue_->post(std::move(work));
}

}  // namespace vireko
