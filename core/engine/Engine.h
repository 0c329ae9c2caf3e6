// The capture engine: owns the store, ingest, the scanners, the transcript set and the watchers, and runs
// all of their work on one serial queue, publishing coalesced snapshots to the application.
#pragma once

#include "core/engine/DirectoryWatcher.h"
#include "core/engine/EngineConfig.h"
#include "core/engine/Ingest.h"
#include "core/engine/ScratchpadScanner.h"
#include "core/engine/ThumbnailWorkers.h"
#include "core/engine/TranscriptSet.h"
#include "core/queue/WorkQueue.h"
#include "core/store/Store.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>

namespace vireko {

class Engine {
public:
    using Config = EngineConfig;
    using Clock = std::function<Date()>;
    // Runs a callback where the caller wants it (the application passes its GUI thread).
    using Executor = std::function<void(std::function<void()>)>;
    using SnapshotHandler = std::function<void(const Snapshot&)>;
    using FoundHandler = std::function<void(bool)>;

    static constexpr double settleDelayBase = 0.3;
    static constexpr double publishDelay = 0.05;
    static constexpr double sweepPeriod = 3600.0;
    // Items not stored for want of room are tried again after this wait, doubled after each try that
    // still found none, up to the longest; and soon after any other copy succeeds.
    static constexpr double spaceRetryFirst = 5.0;
    static constexpr double spaceRetryLongest = 30.0;
    static constexpr qsizetype stampsLimit = 5000;
    static constexpr double waitingTranscripts = 86400.0;
    static constexpr qint64 titleTailBytes = 262144;
    static constexpr qint64 firstReadChunk = 4194304;

    // Loads the store on the calling thread; nothing is queued until start(). The store's debounced saves
    // run on `storeWriter`, so that captures never wait for the disk; without one, an engine on its own
    // thread makes a writer thread of its own and an engine on a virtual queue saves on it.
    Engine(Config config, std::shared_ptr<WorkQueue> queue, Executor deliver, Clock now = &Date::now,
           std::shared_ptr<WorkQueue> storeWriter = {});
    ~Engine();  // waits for work running on the queue; queued work then does nothing
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The callbacks, set on the queue behind the work already queued, so they may change at any time: the
    // first publish after onSnapshot is set delivers, and the next check after onClaudeFound is set reports
    // the projects folder's presence once. Nothing after stop().
    void setOnSnapshot(SnapshotHandler handler);
    void setOnClaudeFound(FoundHandler handler);

    void start(bool watch);
    // Synchronous: drops the callbacks, stops watchers and the sweep, writes the store. When the queue has
    // stopped already, this is done on the calling thread, so the store is still written.
    void stop();
    void update(Config config);

    void hide(const QStringList& ids);
    void unhide(const QStringList& ids);
    void deleteItems(const QStringList& ids);
    void deleteAll(const IdSet& sparing);
    void markSeen(const QStringList& ids);

    WorkQueue& queue() const { return *queue_; }
    // The store's folders and thumbnail addresses depend only on its root: safe from any thread.
    QString itemsDir() const { return store_->itemsDir(); }
    QUrl thumbURL(const QString& id) const { return store_->thumbURL(id); }
    // Runs `look` on the queue with the store and ingest, read only, and returns once it has run; false when
    // the queue had stopped. For tests and measurements.
    bool inspect(const std::function<void(const Store&, const Ingest&)>& look) const;
    const Config& config() const { return config_; }
    qint64 rescans() const { return rescans_; }
    // True once stop() was called, from any thread; long work then stops at its next file.
    bool stopping() const { return stopRequested_; }
    qint64 titleTailReads() const { return titleTailReads_; }

    // What a watcher of `root` hands over; tests call it to stand in for the file-system service.
    void deliverEvents(const QString& root, const QStringList& paths, const std::vector<std::uint32_t>& flags);

    static double settleDelay(int attempt);
    // Links of the existing part resolved, missing trailing folders kept.
    static QString canonicalURL(const QString& path);

    // Replaceable inside the core, for tests of the settle timing.
    std::function<void(double, std::function<void()>)> scheduleSettle;
    double rescanWait = 1.2;
    // The helper that makes stored thumbnails, and how many run at once; with none, thumbnails are made on
    // the queue, one task each. Read by start().
    QString thumbnailHelper;
    int thumbnailWorkers = ThumbnailWorkers::defaultWorkers();
    double thumbnailTimeout = ThumbnailWorkers::defaultTimeout;
    // Threads that read the recent transcripts at start, and the found files of a pass ahead of their ingest.
    int transcriptThreads = TranscriptSet::defaultThreads();
    int prefetchThreads = TranscriptSet::defaultThreads();
    // Blocks until every thumbnail due so far is made (measurements and tests; not while stopping).
    void waitForThumbnails();

private:
    struct Stamp {
        qint64 size;
        Date modified;
        bool operator==(const Stamp&) const = default;
    };
    struct FileJob {
        QString path;
        Source source;
        std::optional<QString> sessionID;
        std::optional<QString> slug;
        bool noteArrival;
    };

    // Work on the queue that does nothing once the engine is gone or stopped.
    void post(std::function<void()> work);
    void after(double seconds, std::function<void()> work);

    void publish();
    void schedulePublish();
    void checkClaudeFound();
    void enqueue(std::function<void()> body);
    void applyConfig(Config config);
    ItemFilter makeFilter() const;

    void initialPass();
    void readTitles();
    void rootEvents(const QString& root, const QStringList& paths, const std::vector<std::uint32_t>& flags);
    void handle(const QStringList& paths);
    // What ingestFile() would do with a file now.
    struct Admission {
        enum class Kind { ignored, gone, ingested, settling, now };
        Kind kind;
        std::optional<Stamp> stamp;
    };
    Admission admission(const FileJob& job, bool skipIfIngested) const;
    void ingestFile(const FileJob& job, bool skipIfIngested, std::optional<PreparedFile> prepared = std::nullopt);
    void ingestFiles(const std::vector<FileJob>& jobs, bool skipIfIngested);
    void ingestNow(const FileJob& job, const Stamp& stamp, std::optional<PreparedFile> prepared = std::nullopt);
    std::optional<Stamp> readStamp(const QString& path) const;
    bool shouldRetry(Source source, const QString& path) const;
    bool hasFolderItem(const QString& path) const;
    void recheck(const FileJob& job, int attempt);
    std::optional<Date> arrivalDate(const QString& path, Date modified) const;
    void endChromeHold(const QString& path);
    void scanFolder(const QString& folder);
    bool pruneFolderItems(const std::optional<QStringList>& under);
    void syncFolderWatchers();
    bool isInWatchedFolder(const QString& path) const;
    void scheduleRescan(const QString& root);
    void runRescans();
    void rescan(const QString& root);
    // Whether every item of the batch could be stored; `place` is its transcript.
    bool ingestBatch(const QString& place, const TranscriptBatch& batch);
    // What one file or transcript read came to: `full` items not stored for want of room, `wrote`
    // whether some copy was written. Schedules the retries while items wait for room.
    void noteSpace(const QString& place, int full, bool wrote);
    void scheduleSpaceRetry(double delay);
    void retrySpace();
    void readTranscript(const QString& path);
    void retryNotTaken();
    void report(const Ingest::Outcome& outcome, const QString& place);
    void queueThumbnail(const QString& id, const QString& file, Date createdAt);
    void sendThumbnails();
    void thumbnailMade(const QString& id, bool made);
    // Image items left without a thumbnail (the last run ended before it was made) are given one.
    void repairThumbnails();
    void sweepRetention();
    std::unique_ptr<DirectoryWatcher> makeWatcher(const QString& root, const DirectoryWatcher::Scope& scope,
                                                  double latency, bool noDefer);
    void stopOnQueue();
    void teardownOnQueue();

    std::shared_ptr<WorkQueue> queue_;
    Executor deliver_;
    Clock now_;
    Config config_;
    QStringList folderRoots_;
    std::shared_ptr<WorkQueue> storeWriter_;  // outlives the store, which waits for it when it goes
    std::unique_ptr<Store> store_;
    std::unique_ptr<Ingest> ingest_;
    std::unique_ptr<TranscriptSet::Storage> offsets_;
    ScratchpadScanner scanner_;
    std::unique_ptr<TranscriptSet> transcripts_;
    std::shared_ptr<bool> alive_;  // read and cleared on the queue only
    SnapshotHandler onSnapshot_;
    FoundHandler onClaudeFound_;

    qint64 titleTailReads_ = 0;
    qint64 rescans_ = 0;
    std::set<QString> pendingRescans_;
    std::vector<std::unique_ptr<DirectoryWatcher>> watchers_;
    QStringList watchedPaths_;
    QHash<QString, Stamp> stamps_;
    QSet<QString> pendingChrome_;
    QHash<QString, Stamp> settling_;
    bool publishScheduled_ = false;
    std::optional<std::tuple<qint64, qint64, qint64>> published_;  // revision, limit, items not stored
    std::optional<bool> claudeFound_;
    WorkQueue::Id retentionTimer_ = 0;
    std::map<QString, std::unique_ptr<DirectoryWatcher>> folderWatchers_;
    std::map<QString, QString> watchedRoots_;  // each watched folder's path as its watcher reports it
    bool watching_ = false;
    bool stopped_ = false;
    // Set by stop() before it waits for the queue: long work in progress leaves the files it has not
    // reached for the next start, so that stopping never waits for it.
    std::atomic<bool> stopRequested_ = false;
    QSet<QString> folderRejected_;
    std::set<WorkQueue::Id> timers_;  // delayed work still pending, cancelled when the engine goes
    QHash<QString, int> waitingForSpace_;  // files and transcripts with items not stored for want of room
    double spaceBackoff_ = spaceRetryFirst;
    std::optional<double> spaceRetryAt_;  // the queue time of the retry scheduled, if any
    std::vector<ThumbnailWorkers::Job> thumbJobs_;  // due, not yet handed out
    bool thumbSendPosted_ = false;
    std::unique_ptr<ThumbnailWorkers> thumbnails_;
};

}  // namespace vireko
