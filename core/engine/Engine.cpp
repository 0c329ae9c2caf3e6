/*
 * Turns file events, start-up scans and periodic sweeps into items in a store, and hands snapshots
 * of that store to a handler. Public calls and watcher events end up as tasks on one work queue,
 * which owns nearly all the state, so the private methods take no locks and have to run there. A
 * path is sorted by kind, checked against what is known of it, left to settle if it was written
 * recently, and then ingested. What could not be taken is marked in the store and offered again
 * later. Changes are gathered for a short delay before they are published. Stopping closes the
 * watchers and writes the store, and destruction then takes the parts down on the queue.
 */
#include "core/engine/Engine.h"

#include "core/engine/ChromeScreenshots.h"
#include "core/engine/FileSystem.h"
#include "core/engine/FolderIdentity.h"
#include "core/engine/ImageProbe.h"
#include "core/engine/TranscriptTailer.h"
#include "core/model/Log.h"
#include "core/model/VirekoPaths.h"
#include "core/queue/ThreadPriority.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vireko {

namespace {

// The transcript set keeps its read offsets in the store.
class StoreOffsets final : public TranscriptSet::Storage {
public:
    explicit StoreOffsets(Store& store) : store_(store) {}
    std::optional<quint64> offset(const QString& path) const override
    {
        // No entry and a stored offset of 0 are different answers: nullopt says that nothing has
        // been recorded for the path.
        const auto it = store_.offsets().constFind(path);
        if (it == store_.offsets().constEnd()) return std::nullopt;
        return *it;
    }
    void setOffset(quint64 offset, const QString& path) override { store_.setOffset(offset, path); }

private:
    // Held by reference, so the store has to outlive this object; teardownOnQueue() resets
    // offsets_ before store_.
    Store& store_;
};

// False for an empty folder list, since any_of over nothing is false.
bool isInsideAny(const QString& path, const QStringList& folders)
{
    return std::any_of(folders.begin(), folders.end(),
                       [&](const QString& folder) { return ItemFilter::isInside(path, folder); });
}

}  // namespace

// folderRoots_ and scanner_ are built from config_, not from the parameter, which has been moved
// from by then. The members therefore have to be declared with config_ ahead of both.
Engine::Engine(Config config, std::shared_ptr<WorkQueue> queue, Executor deliver, Clock now,
               std::shared_ptr<WorkQueue> storeWriter)
    : queue_(std::move(queue)),
      deliver_(std::move(deliver)),
      now_(std::move(now)),
      config_(std::move(config)),
      folderRoots_(config_.folderRoots()),
      storeWriter_(std::move(storeWriter)),
      scanner_(config_.paths.scratchRoot, config_.extraExtensions),
      alive_(std::make_shared<bool>(true))
{
    // Without an executor the handlers run directly inside publish() and checkClaudeFound(), on
    // the queue, and hold it until they return.
    if (!deliver_) deliver_ = [](std::function<void()> work) { work(); };
    // At normal priority: a save held back by a busy machine is work a crash would lose.
    if (!storeWriter_ && dynamic_cast<ThreadQueue*>(queue_.get()))
        storeWriter_ = std::make_shared<ThreadQueue>("vireko-store", false);
    // With a queue that is not a ThreadQueue and no writer passed in, storeWriter_ stays null and
    // the store is given a null writer.
    store_ =
        std::make_unique<Store>(config_.paths.supportDir, now_, queue_.get(), 2.0, 5.0, storeWriter_.get());
    ingest_ = std::make_unique<Ingest>(*store_, makeFilter(), config_.retentionDays, now_);
    ingest_->folderRoots = folderRoots_;
    ingest_->versionsShown = config_.versionsShown;
    // Called from within ingest, on the queue. Capturing the bare pointer is enough because the
    // engine owns ingest_ and destroys it first.
    ingest_->deferThumbnail = [this](const QString& id, const QString& file, Date createdAt) {
        queueThumbnail(id, file, createdAt);
    };
    thumbnailHelper = ThumbnailWorkers::defaultHelper();
    offsets_ = std::make_unique<StoreOffsets>(*store_);
    transcripts_ = std::make_unique<TranscriptSet>(QUrl::fromLocalFile(config_.paths.projectsRoot()),
                                                   *offsets_, firstReadChunk);
    // Going through after() ties settle tasks to the engine's life: one that comes due after
    // teardown is dropped.
    scheduleSettle = [this](double delay, std::function<void()> work) { after(delay, std::move(work)); };
}

Engine::~Engine()
{
    // Work already running finishes first; everything queued later finds the engine gone.
    // Everything that schedules work of its own on the queue (the store's saves, the watchers) goes on it.
    // A queue that has stopped runs nothing any more: then the calling thread does it.
    if (!queue_->sync([this] { teardownOnQueue(); })) teardownOnQueue();
}

// Takes the parts down from users to used. The flag goes first, so tasks still queued do nothing.
// The watchers and thumbnail helpers, which call back into the engine, go before the data they
// feed. transcripts_ reads through offsets_, and offsets_ and ingest_ were built on the store, so
// store_ goes last.
void Engine::teardownOnQueue()
{
    *alive_ = false;
    thumbnails_.reset();
    for (WorkQueue::Id id : timers_)
        queue_->cancel(id);
    timers_.clear();
    if (retentionTimer_) queue_->cancel(retentionTimer_);
    watchers_.clear();
    folderWatchers_.clear();
    transcripts_.reset();
    ingest_.reset();
    offsets_.reset();
    store_.reset();
}

// Setting a handler publishes nothing by itself. Set before start(), it is in place for the first
// snapshot; set later, it waits for the next publish().
void Engine::setOnSnapshot(SnapshotHandler handler)
{
    post([this, handler = std::move(handler)] {
        if (!stopped_) onSnapshot_ = handler;
    });
}

void Engine::setOnClaudeFound(FoundHandler handler)
{
    post([this, handler = std::move(handler)] {
        if (!stopped_) onClaudeFound_ = handler;
    });
}

// Runs look on the queue and waits for it, so the state holds still meanwhile. The references are
// good only during the call. Returns false if the queue did not run the task, as when it has
// stopped.
bool Engine::inspect(const std::function<void(const Store&, const Ingest&)>& look) const
{
    return queue_->sync([&] {
        if (store_ && ingest_) look(*store_, *ingest_);
    });
}

ItemFilter Engine::makeFilter() const
{
    return ItemFilter(config_.ignoreGlobs, std::nullopt, config_.fileKinds, config_.extraExtensions,
                      config_.outsideProjectOnly);
}

// The flag is read on the queue, where teardownOnQueue() also clears it, so a task sees either a
// whole engine or none. The flag is shared because tasks may outlive the engine.
void Engine::post(std::function<void()> work)
{
    queue_->post([alive = alive_, work = std::move(work)] {
        if (*alive) work();
    });
}

// Like post(), but after a delay. Pending ids are kept in timers_ so that teardown can cancel
// them.
void Engine::after(double seconds, std::function<void()> work)
{
    // The id is known only after scheduling; the task removes it from the pending set when it runs.
    auto id = std::make_shared<WorkQueue::Id>(0);
    *id = queue_->after(seconds, [this, alive = alive_, id, work = std::move(work)] {
        if (!*alive) return;
        timers_.erase(*id);
        work();
    });
    // timers_ belongs to the queue, so a caller on another thread has the id added by a task.
    if (queue_->isCurrent())
        timers_.insert(*id);
    else
        post([this, id] { timers_.insert(*id); });
}

// ---- Lifecycle

void Engine::start(bool watch)
{
    // Made here, before any work is queued. The helpers start only when the first thumbnail is due, as
    // bulk work (ThumbnailWorkers::spawn).
    if (!thumbnailHelper.isEmpty())
        thumbnails_ = std::make_unique<ThumbnailWorkers>(
            thumbnailHelper, thumbnailWorkers,
            [this](const ThumbnailWorkers::Job& job, bool made) {
                // The result is posted so that thumbnailMade() touches the store on the queue,
                // whichever thread reports it.
                post([this, id = job.id, made] { thumbnailMade(id, made); });
            },
            thumbnailTimeout);
    // A task of its own, so that transcripts, scratch files and screenshots are published before
    // the watched folders, which may be large, are walked.
    post([this] { initialPass(); });
    post([this] {
        for (const QString& folder : folderRoots_)
            scanFolder(folder);
        // Drops items whose files vanished while nothing was watching; nullopt means under any
        // folder.
        pruneFolderItems(std::nullopt);
        publish();
    });
    if (!watch) return;
    post([this] {
        // From here on applyConfig() also adjusts the folder watchers; without watching it leaves
        // them alone.
        watching_ = true;
        syncFolderWatchers();
    });
    // The root watchers start here, on the calling thread, so that nothing written from now on is missed;
    // their events reach the queue behind the work queued above.
    const VirekoPaths& paths = config_.paths;
    // A std::function must be copyable and a vector of unique_ptr is not, so the watchers travel
    // to the queue inside a shared_ptr.
    auto roots = std::make_shared<std::vector<std::unique_ptr<DirectoryWatcher>>>();
    roots->push_back(makeWatcher(paths.scratchRoot, DirectoryWatcher::Scope::scratchRoot(), 0.25, true));
    roots->push_back(makeWatcher(paths.projectsRoot(), DirectoryWatcher::Scope::projectsRoot(), 0.25, true));
    roots->push_back(makeWatcher(paths.chromeRoot, DirectoryWatcher::Scope::screenshotRoot(), 1.0, false));
    const QStringList watched{canonicalURL(paths.scratchRoot), canonicalURL(paths.projectsRoot()),
                              canonicalURL(paths.chromeRoot)};
    post([this, roots, watched] {
        watchers_ = std::move(*roots);
        watchedPaths_ = watched;
        // The repeating timer is not in timers_, whose entries leave when they run, so stopping
        // and teardown cancel it separately.
        retentionTimer_ = queue_->every(sweepPeriod, [this, alive = alive_] {
            if (!*alive || stopped_) return;
            const ThreadPriority::BatchScope bulk;
            sweepRetention();
            retryNotTaken();
            schedulePublish();
        });
    });
}

// Watches the canonical form of the root but reports events under the root as it was passed in.
// rootEvents() and rescan() compare that text with the configured paths, so it must not be
// replaced by the canonical one.
std::unique_ptr<DirectoryWatcher> Engine::makeWatcher(const QString& root,
                                                      const DirectoryWatcher::Scope& scope, double latency,
                                                      bool noDefer)
{
    DirectoryWatcher::Options options;
    options.scope = scope;
    auto watcher = std::make_unique<DirectoryWatcher>(
        QStringList{canonicalURL(root)}, latency, noDefer, queue_.get(),
        [this, alive = alive_, root](const QStringList& paths, const std::vector<std::uint32_t>& flags) {
            // The flag is tested before the engine is touched, since a delivery may already be
            // queued when the engine goes.
            if (*alive) rootEvents(root, paths, flags);
        },
        options);
    watcher->start();
    return watcher;
}

void Engine::stop()
{
    // Set on the calling thread before waiting, so that a long pass already running on the queue
    // sees it: admission() ignores further files, ingestFiles() returns and ingestBatch() takes no
    // more batches. Otherwise the wait below would last for the whole pass.
    stopRequested_ = true;
    // A queue that has stopped runs nothing any more: then the calling thread does it, and the store is
    // still written.
    if (!queue_->sync([this] { stopOnQueue(); })) stopOnQueue();
}

// Ends deliveries, watching and thumbnails, then writes the store. The store itself stays until
// destruction, so inspect() still works after a stop.
void Engine::stopOnQueue()
{
    stopped_ = true;
    onSnapshot_ = nullptr;
    onClaudeFound_ = nullptr;
    for (auto& watcher : watchers_)
        watcher->stop();
    watchers_.clear();
    for (auto& [folder, watcher] : folderWatchers_)
        watcher->stop();
    folderWatchers_.clear();
    watchedRoots_.clear();
    if (retentionTimer_) queue_->cancel(retentionTimer_);
    retentionTimer_ = 0;
    watching_ = false;
    // Thumbnails not made yet are made at the next start.
    thumbnails_.reset();
    thumbJobs_.clear();
    // Last, so that what the steps above and the tasks before them changed is written too.
    store_->flush();
}

void Engine::update(Config config)
{
    post([this, config = std::move(config)]() mutable { applyConfig(std::move(config)); });
}

// Puts a new configuration into effect in place. Values are copied into ingest_ and the scanner
// first, because the sweep, the regrouping and the scans below work by them.
void Engine::applyConfig(Config config)
{
    if (stopped_) return;
    const QSet<QString> oldRoots(folderRoots_.begin(), folderRoots_.end());
    // The paths stay those of construction: the store, the transcript set and the root watchers
    // were set up with them.
    config.paths = config_.paths;
    config_ = std::move(config);
    folderRoots_ = config_.folderRoots();
    ingest_->filter = makeFilter();
    ingest_->folderRoots = folderRoots_;
    scanner_ = ScratchpadScanner(config_.paths.scratchRoot, config_.extraExtensions);
    ingest_->retentionDays = config_.retentionDays;
    ingest_->versionsShown = config_.versionsShown;
    // One less than versionsShown and at least 0: 5 passes 4, while 1 and 0 both pass 0.
    store_->trimVersions(std::max<qint64>(config_.versionsShown - 1, 0));
    sweepRetention();
    ingest_->regroupFolderItems();
    // New folders are watched before they are scanned, so a file written in between is found by
    // the scan or reported as an event.
    if (watching_) syncFolderWatchers();
    // Folders that were configured before are not walked again; their watchers have kept them up
    // to date.
    for (const QString& folder : folderRoots_)
        if (!oldRoots.contains(folder)) scanFolder(folder);
    publish();
}

// ---- Commands and publishing

void Engine::enqueue(std::function<void()> body)
{
    post([this, body = std::move(body)] {
        if (stopped_) return;
        body();
        schedulePublish();
    });
}

void Engine::hide(const QStringList& ids)
{
    enqueue([this, ids] {
        for (const QString& id : ids)
            store_->hide(id);
    });
}

void Engine::unhide(const QStringList& ids)
{
    enqueue([this, ids] {
        for (const QString& id : ids)
            store_->unhide(id);
    });
}

void Engine::deleteItems(const QStringList& ids)
{
    enqueue([this, ids] { store_->deleteItems(ids); });
}

void Engine::deleteAll(const IdSet& sparing)
{
    enqueue([this, sparing] { store_->deleteAll(sparing); });
}

void Engine::markSeen(const QStringList& ids)
{
    enqueue([this, ids] { store_->markSeen(ids, now_()); });
}

// Calls made while a publish is waiting join it, so a burst of a hundred changes within the delay
// gives one snapshot. The flag is cleared before publishing, so a later change schedules a new
// one.
void Engine::schedulePublish()
{
    if (publishScheduled_) return;
    publishScheduled_ = true;
    after(publishDelay, [this] {
        publishScheduled_ = false;
        publish();
    });
}

// Delivers a snapshot only if something it depends on has changed since the last one.
void Engine::publish()
{
    // Leaving before the mark is recorded means that a handler set later still gets the current
    // state.
    if (stopped_ || !onSnapshot_) return;
    qint64 notStored = 0;
    // Each value is the number of items a place could not store: a file waiting with 1 and a
    // transcript waiting with 3 give 4.
    for (int count : std::as_const(waitingForSpace_))
        notStored += count;
    // The revision alone would miss a new item limit or a change in the waiting count. With
    // revision 12, limit 200 and nothing waiting twice in a row, the second call returns here.
    const std::tuple<qint64, qint64, qint64> mark{store_->revision(), config_.maxItems, notStored};
    if (published_ == mark) return;
    published_ = mark;
    Snapshot snapshot = store_->snapshot(config_.maxItems);
    snapshot.notStored = notStored;
    // The task carries its own copies of handler and snapshot, as the executor may run it after
    // the members have changed.
    deliver_([handler = onSnapshot_, snapshot = std::move(snapshot)] { handler(snapshot); });
}

void Engine::checkClaudeFound()
{
    const auto info = fs::info(config_.paths.projectsRoot(), true);
    const bool found = info && info->isDirectory;
    if (claudeFound_ == found) return;
    // The state is recorded only when there is a handler to tell, so one set later hears of it at
    // the next check.
    if (!onClaudeFound_) return;
    claudeFound_ = found;
    deliver_([handler = onClaudeFound_, found] { handler(found); });
}

// ---- Passes

void Engine::initialPass()
{
    // Bulk work on the capture thread: it gives way to latency-critical work elsewhere while it lasts.
    const ThreadPriority::BatchScope bulk;
    checkClaudeFound();
    // Old items go first, so the regrouping and the scans below work on what is kept.
    sweepRetention();
    store_->trimVersions(std::max<qint64>(config_.versionsShown - 1, 0));
    readTitles();
    ingest_->regroupFolderItems();
    // Read and parsed on several threads; their batches are applied here in the order of the listing.
    const QStringList recent = transcripts_->recent(config_.recentWindow, now_());
    const std::vector<bool> taken = transcripts_->readTakingAll(
        recent, now_,
        [this](const QString& path, const TranscriptBatch& batch) { return ingestBatch(path, batch); },
        transcriptThreads, TranscriptSet::readAheadBytes, decodeImages);
    // taken has one entry for each path in recent, in the same order. A transcript not taken is
    // marked for another try, and a taken one loses an earlier mark.
    for (qsizetype i = 0; i < recent.size(); ++i)
        store_->setRetry(recent[i], !taken[std::size_t(i)]);
    std::vector<FileJob> files;
    for (const ScratchFile& file : scanner_.files())
        files.push_back({file.path, Source::scratchpad, file.sessionID, file.slug, false});
    for (const QString& path :
         ChromeScreenshots::files(config_.paths.chromeRoot, config_.recentWindow, now_()))
        files.push_back({path, Source::chrome, std::nullopt, std::nullopt, false});
    // With true, a file whose canonical path and modified date the store already knows is only
    // stamped, which keeps a restart from ingesting everything again.
    ingestFiles(files, true);
    // Also offers files marked in an earlier run, which may lie outside the recent window and so
    // be in none of the lists above.
    retryNotTaken();
    store_->setNeedsSave();
    publish();
    // After the publish, so that the first snapshot does not wait for the walk over all items.
    repairThumbnails();
}

// Catches up with titles written to transcripts while the engine was not running, reading the end
// of only those files that may hold something new.
void Engine::readTitles()
{
    // With no previous run every transcript counts as changed.
    const Date since = store_->previousRunAt().value_or(fs::distantPast);
    const QList<Session> sessions = store_->sessions().values();
    for (const Session& session : sessions) {
        if (!session.slug || session.id == Session::unsortedID()) continue;
        const QString path = transcripts_->path(*session.slug, session.id);
        const bool untitled = !session.agentName && !session.customTitle && !session.aiTitle;
        const auto info = fs::info(path, true);
        if (!info || !info->modified) continue;
        const Date modified = *info->modified;
        const auto checked = store_->titleChecks().constFind(session.id);
        const bool checkedAtThisDate = checked != store_->titleChecks().constEnd() && *checked == modified;
        // Read if changed since the last run, or if untitled and not yet checked at this date. Say
        // the last run was at 10:00 and the file dates from 09:00: an untitled session is read
        // once, then skipped because 09:00 is on record, until the file changes.
        if (!(modified > since || (untitled && !checkedAtThisDate))) continue;
        ++titleTailReads_;
        for (const SessionTitle& title : TranscriptTailer::titles(QUrl::fromLocalFile(path), titleTailBytes))
            ingest_->noteTitle(title, std::nullopt);
        if (untitled) store_->setTitleChecked(session.id, modified);
    }
    ingest_->backfillFirstPrompts();
}

// ---- Events

void Engine::deliverEvents(const QString& root, const QStringList& paths,
                           const std::vector<std::uint32_t>& flags)
{
    // Takes the same route as the watchers' own deliveries, but may be called from any thread.
    post([this, root, paths, flags] { rootEvents(root, paths, flags); });
}

void Engine::rootEvents(const QString& root, const QStringList& paths,
                        const std::vector<std::uint32_t>& flags)
{
    if (stopped_) return;
    if (root == config_.paths.projectsRoot()) checkClaudeFound();
    // One flagged event is enough, since a rescan covers the whole root. The paths of this batch
    // are still handled at once; the rescan follows after its wait.
    for (std::uint32_t f : flags)
        if (DirectoryWatcher::mustRescan(f)) {
            scheduleRescan(root);
            break;
        }
    handle(paths);
}

// Sorts paths by kind, and the order of the tests matters: a scratchpad file that also lies in a
// watched folder is treated as a scratchpad file. Folder files are offered at once, screenshots
// after a hold, and transcripts are read before the scratchpad files.
void Engine::handle(const QStringList& paths)
{
    if (stopped_) return;
    QStringList scratchpads;
    QStringList transcripts;
    QStringList vanished;
    bool folderTouched = false;
    for (const QString& path : paths) {
        if (auto pad = scanner_.scratchpad(path)) {
            // The whole scratchpad is listed below, so ten events in one pad need one entry.
            if (!scratchpads.contains(*pad)) scratchpads.append(*pad);
        } else if (transcripts_->owns(path)) {
            if (!transcripts.contains(path)) transcripts.append(path);
        } else if (ChromeScreenshots::matches(path)) {
            // Only screenshot folders of this user's are read; anyone may create one in the shared folder.
            if (!ChromeScreenshots::folderIsTrusted(fs::parentPath(path))) continue;
            // The first event starts the hold and later ones for the same path are absorbed by it,
            // without extending it.
            if (pendingChrome_.contains(path)) continue;
            pendingChrome_.insert(path);
            after(config_.chromeHold, [this, path] { endChromeHold(path); });
        } else if (isInWatchedFolder(path)) {
            // Only events ask for the arrival date (the last field); a scan cannot tell when a
            // file came.
            ingestFile({path, Source::folder, std::nullopt, std::nullopt, true}, false);
            // The file no longer exists, so its links are resolved through the nearest parent that
            // does.
            if (!fs::exists(path)) vanished.append(canonicalURL(path));
            folderTouched = true;
        }
    }
    // Waits before removing anything: a program that saves by deleting and writing anew has its
    // file back by then, and pruneFolderItems() keeps items whose path exists.
    if (!vanished.isEmpty())
        scheduleSettle(settleDelayBase, [this, vanished] {
            if (stopped_) return;
            if (pruneFolderItems(vanished)) schedulePublish();
        });
    // A batch of nothing but held screenshots or foreign paths changes nothing yet;
    // endChromeHold() publishes for itself.
    if (!folderTouched && scratchpads.isEmpty() && transcripts.isEmpty()) return;
    for (const QString& path : transcripts)
        readTranscript(path);
    for (const QString& pad : scratchpads) {
        const QList<ScratchFile> files = scanner_.files(pad);
        if (!files.isEmpty()) {
            // The first file's slug and session stand for the whole pad. Its transcript, if not
            // open yet, is read before the files are offered.
            const QString transcript = transcripts_->path(files.first().slug, files.first().sessionID);
            if (!transcripts_->isOpen(transcript) && fs::exists(transcript)) readTranscript(transcript);
        }
        for (const ScratchFile& file : files)
            ingestFile({file.path, Source::scratchpad, file.sessionID, file.slug, false}, false);
    }
    schedulePublish();
}

// ---- One file

std::optional<Engine::Stamp> Engine::readStamp(const QString& path) const
{
    const auto info = fs::info(path);
    if (!info || !info->isRegular) return std::nullopt;
    return Stamp{info->size, info->modified.value_or(now_())};
}

// The same file may have come in from another source too, so an item at the path is not enough:
// one must name the folder source.
bool Engine::hasFolderItem(const QString& path) const
{
    for (const ShelfItem& item : store_->itemsAtSourcePath(VirekoPaths::canonicalPath(path)))
        if (item.sourceKinds.contains(Source::folder)) return true;
    return false;
}

// Whether an unchanged folder file should be offered again: it has no folder item, was not
// rejected, and was not deleted by its path. Rejections are kept by the path as given, deletions
// by the canonical path.
bool Engine::shouldRetry(Source source, const QString& path) const
{
    if (source != Source::folder || folderRejected_.contains(path)) return false;
    const QString canonical = VirekoPaths::canonicalPath(path);
    if (store_->deletedPaths().contains(canonical)) return false;
    return !hasFolderItem(path);
}

// For a file modified at 09:00, a copy born here at 12:00 gives 12:00; one born at 09:00 and moved
// in at 14:00 gives 14:00. If neither time is later than the modified one, there is no separate
// arrival date.
std::optional<Date> Engine::arrivalDate(const QString& path, Date modified) const
{
    // Linux keeps no "date added". A copy is born in the folder; a file moved or linked in keeps its birth
    // time but its status changes then. The later of the two stands for the arrival.
    const auto info = fs::info(path);
    if (!info) return std::nullopt;
    std::optional<Date> arrived = info->created;
    if (info->changed && (!arrived || *info->changed > *arrived)) arrived = info->changed;
    if (!arrived || *arrived <= modified) return std::nullopt;
    return arrived;
}

// Decides what to do with a file without changing any state, so ingestFiles() can ask in advance
// and ingestFile() can ask again. The cheap tests come first, and a changed file passes the stamp
// test.
Engine::Admission Engine::admission(const FileJob& job, bool skipIfIngested) const
{
    if (stopRequested_ || fs::lastComponent(job.path).startsWith(u'.'))
        return {Admission::Kind::ignored, std::nullopt};
    const auto stamp = readStamp(job.path);
    if (!stamp) return {Admission::Kind::gone, std::nullopt};
    if (auto known = stamps_.constFind(job.path);
        known != stamps_.constEnd() && *known == *stamp && !shouldRetry(job.source, job.path))
        return {Admission::Kind::ignored, stamp};
    if (skipIfIngested && store_->hasIngested(VirekoPaths::canonicalPath(job.path), stamp->modified))
        return {Admission::Kind::ingested, stamp};
    // A recheck is already scheduled and will take the file; a second one would run beside it.
    if (settling_.contains(job.path)) return {Admission::Kind::ignored, stamp};
    // A date in the future gives a negative age and settles as well. recheck() compares stamps
    // rather than ages, so such a file still gets through.
    if (now_() - stamp->modified < settleDelayBase) return {Admission::Kind::settling, stamp};
    return {Admission::Kind::now, stamp};
}

void Engine::ingestFile(const FileJob& job, bool skipIfIngested, std::optional<PreparedFile> prepared)
{
    const Admission admitted = admission(job, skipIfIngested);
    switch (admitted.kind) {
    case Admission::Kind::ignored:
        return;
    case Admission::Kind::gone:
        // Forgotten, so a file that comes back with the same size and date is treated as new.
        stamps_.remove(job.path);
        folderRejected_.remove(job.path);
        store_->setRetry(job.path, false);
        return;
    case Admission::Kind::ingested:
        stamps_.insert(job.path, *admitted.stamp);
        return;
    case Admission::Kind::settling:
        // This stamp is what the first recheck compares with.
        settling_.insert(job.path, *admitted.stamp);
        scheduleSettle(settleDelayBase, [this, job] { recheck(job, 1); });
        return;
    case Admission::Kind::now:
        // What was read ahead stands only for the file as it is now.
        if (prepared && !(Stamp{prepared->size, prepared->modified} == *admitted.stamp)) prepared.reset();
        ingestNow(job, *admitted.stamp, std::move(prepared));
        return;
    }
}

void Engine::ingestFiles(const std::vector<FileJob>& jobs, bool skipIfIngested)
{
    // The files that will be ingested as things stand are read ahead on threads of their own; each one is
    // then decided here in its turn, as alone, and what was read for it is used only if it still applies.
    std::vector<FilePrefetch::Request> requests;
    // Maps a job to its read-ahead request, -1 for none: if the second of three jobs is still
    // settling, the entries are 0, -1 and 1.
    std::vector<std::ptrdiff_t> requestOf(jobs.size(), -1);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (admission(jobs[i], skipIfIngested).kind != Admission::Kind::now) continue;
        requestOf[i] = std::ptrdiff_t(requests.size());
        requests.push_back({jobs[i].path, ingest_->isRaster(fs::extension(jobs[i].path))});
    }
    // A single request gets 0 threads; two or more share prefetchThreads.
    const int threads = requests.size() > 1 ? prefetchThreads : 0;
    FilePrefetch ahead(std::move(requests), threads, store_->itemsDir());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (stopRequested_) return;
        std::optional<PreparedFile> prepared;
        if (requestOf[i] >= 0) prepared = ahead.take(std::size_t(requestOf[i]));
        // Admission is decided again here, as earlier jobs may have changed things: a path listed
        // twice is stamped by its first turn and ignored at its second.
        ingestFile(jobs[i], skipIfIngested, std::move(prepared));
    }
}

// Ingests a file that has passed its checks and records the result in the stamps, the retry marks
// and the space bookkeeping.
void Engine::ingestNow(const FileJob& job, const Stamp& stamp, std::optional<PreparedFile> prepared)
{
    // Recorded whether the file is added or rejected, so the same content is not offered at each
    // event; removed below if it was not taken.
    stamps_.insert(job.path, stamp);
    Candidate candidate;
    candidate.source = job.source;
    candidate.payload = Candidate::File{QUrl::fromLocalFile(job.path)};
    candidate.sessionID = job.sessionID;
    candidate.slug = job.slug;
    candidate.createdAt = stamp.modified;
    if (job.noteArrival) candidate.arrivedAt = arrivalDate(job.path, stamp.modified);
    const Ingest::Outcome outcome = ingest_->ingest(candidate, std::move(prepared));
    report(outcome, job.path);
    noteSpace(job.path, outcome.isDiskFull() ? 1 : 0, outcome.kind == Ingest::Outcome::Kind::added);
    // Long work holds the queue and with it the store's timers: what it took is saved as it goes.
    store_->saveIfDue();
    if (outcome.isNotTaken()) {
        // Neither stamp nor rejection mark: the next event, sweep or start offers the file again.
        stamps_.remove(job.path);
        folderRejected_.remove(job.path);
        store_->setRetry(job.path, true);
        return;
    }
    store_->setRetry(job.path, false);
    // A folder file that left no folder item would pass shouldRetry() at each event. The mark
    // stops that until the file is gone, not taken, or the sweep clears the marks.
    if (job.source == Source::folder) {
        if (hasFolderItem(job.path))
            folderRejected_.remove(job.path);
        else
            folderRejected_.insert(job.path);
    }
}

// Attempts 1 to 5 wait the base delay, the sixth twice that, the seventh four times, up to five
// seconds. A file that keeps growing is looked at less and less often.
double Engine::settleDelay(int attempt)
{
    if (attempt < 6) return settleDelayBase;
    return std::min(5.0, settleDelayBase * std::pow(2.0, attempt - 5));
}

// Ingests a file once two looks in a row find the same stamp. With sizes 100, 250 and 250, the
// first recheck waits again and the second ingests.
void Engine::recheck(const FileJob& job, int attempt)
{
    if (stopped_) return;
    const auto pending = settling_.constFind(job.path);
    if (pending == settling_.constEnd()) return;
    const Stamp before = *pending;
    const auto current = readStamp(job.path);
    if (!current) {
        settling_.remove(job.path);
        return;
    }
    if (*current != before) {
        settling_.insert(job.path, *current);
        const int next = attempt + 1;
        scheduleSettle(settleDelay(next), [this, job, next] { recheck(job, next); });
        return;
    }
    settling_.remove(job.path);
    // The file may have returned to a state that was already handled, in which case nothing is
    // ingested.
    const auto known = stamps_.constFind(job.path);
    if (!(known != stamps_.constEnd() && *known == *current && !shouldRetry(job.source, job.path)))
        ingestNow(job, *current);
    schedulePublish();
}

void Engine::endChromeHold(const QString& path)
{
    if (stopped_) return;
    // Removed before the file is offered, so the next event for this path starts a new hold.
    pendingChrome_.remove(path);
    ingestFile({path, Source::chrome, std::nullopt, std::nullopt, false}, false);
    schedulePublish();
}

// ---- Watched folders

void Engine::syncFolderWatchers()
{
    for (auto it = folderWatchers_.begin(); it != folderWatchers_.end();) {
        if (!folderRoots_.contains(it->first)) {
            it->second->stop();
            // erase() returns the next entry, so the loop advances by itself only when nothing was
            // removed.
            it = folderWatchers_.erase(it);
        } else {
            ++it;
        }
    }
    for (const QString& folder : folderRoots_) {
        if (folderWatchers_.contains(folder)) continue;
        folderWatchers_[folder] = makeWatcher(folder, DirectoryWatcher::Scope::everything(), 0.25, true);
    }
    // Each watcher reports paths below the canonical form of its folder, taken when it was made: a folder
    // missing at start behind a link is reported by its target's path, while its configured text stays
    // the key of its session.
    watchedRoots_.clear();
    for (const auto& [folder, watcher] : folderWatchers_)
        watchedRoots_.insert({folder, canonicalURL(folder)});
}

bool Engine::isInWatchedFolder(const QString& path) const
{
    return std::any_of(folderRoots_.begin(), folderRoots_.end(), [&](const QString& root) {
        // Paths from a scan begin with the configured text, those from a watcher with the
        // canonical form, so both are tried.
        if (ItemFilter::isInside(path, root)) return true;
        const auto watched = watchedRoots_.find(root);
        return watched != watchedRoots_.end() && ItemFilter::isInside(path, watched->second);
    });
}

// Offers the recent files at any depth below the folder. Hidden entries are not listed and linked
// directories are not entered, as the iterator is not asked for either.
void Engine::scanFolder(const QString& folder)
{
    const Date cutoff = now_() - config_.recentWindow;
    std::vector<FileJob> files;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const auto info = fs::info(path);
        if (!info || !info->isRegular) continue;
        // A file without a modified date counts as very old and is left out.
        if (info->modified.value_or(fs::distantPast) < cutoff) continue;
        files.push_back({path, Source::folder, std::nullopt, std::nullopt, false});
    }
    ingestFiles(files, true);
}

// Removes items whose files are gone and tells whether any were. Items that also came from another
// source are kept.
bool Engine::pruneFolderItems(const std::optional<QStringList>& under)
{
    bool removed = false;
    // A list of its own, since the loop removes from the store.
    const QList<ShelfItem> items = store_->items().values();
    for (const ShelfItem& item : items) {
        if (!FolderIdentity::isFolderOnly(item) || !item.sourcePath) continue;
        const QString& path = *item.sourcePath;
        if (under && !isInsideAny(path, *under)) continue;
        const auto root = WatchedFolder::root(path, folderRoots_);
        // The watched folder itself must still exist: if its disk is not mounted, all its files
        // seem gone, and their items must stay.
        if (!root || !fs::exists(*root) || fs::exists(path)) continue;
        stamps_.remove(path);
        store_->remove(item.id);
        removed = true;
    }
    return removed;
}

// Resolves links even for a path that does not exist yet. If /a/link leads to /b and /a/link/new/x
// is missing, the walk up stops at /a/link, and the parts put back give /b/new/x. The slash count
// ends the walk at a top-level folder.
QString Engine::canonicalURL(const QString& path)
{
    QString existing = path;
    QStringList missing;
    while (!fs::exists(existing) && existing.count(u'/') >= 2) {
        missing.prepend(fs::lastComponent(existing));
        existing = fs::parentPath(existing);
    }
    QString result = VirekoPaths::canonicalPath(existing);
    for (const QString& component : missing)
        result = fs::join(result, component);
    return result;
}

// ---- Rescans

void Engine::scheduleRescan(const QString& root)
{
    const bool first = pendingRescans_.empty();
    pendingRescans_.insert(root);
    if (first) after(rescanWait, [this] { runRescans(); });
}

void Engine::runRescans()
{
    if (stopped_) return;
    // Emptied before the work begins, so a rescan asked for during the run starts a timer of its
    // own.
    const std::set<QString> roots = std::move(pendingRescans_);
    pendingRescans_.clear();
    for (const QString& root : roots)
        rescan(root);
}

// Makes up for lost events by listing what is there and passing it to handle() as if it had just
// been reported.
void Engine::rescan(const QString& root)
{
    ++rescans_;
    QStringList paths;
    if (root == config_.paths.scratchRoot) {
        for (const ScratchFile& file : scanner_.files()) {
            // handle() lists a whole scratchpad for any path in it, so one folder stands for its
            // files.
            const QString folder = VirekoPaths::canonicalPath(fs::parentPath(file.path));
            if (!paths.contains(folder)) paths.append(folder);
        }
    } else if (root == config_.paths.projectsRoot()) {
        paths = transcripts_->recent(config_.recentWindow, now_());
    } else if (root == config_.paths.chromeRoot) {
        paths = ChromeScreenshots::files(root, config_.recentWindow, now_());
    } else if (folderRoots_.contains(root)) {
        // scanFolder() offers the files itself; paths stays empty and the call to handle() below
        // then does nothing.
        scanFolder(root);
        pruneFolderItems(std::nullopt);
        schedulePublish();
    }
    Log::write(Log::Category::ingest, Log::Level::info, u"events dropped, rescanning %1 paths"_s,
               {Log::pub(paths.size())});
    handle(paths);
}

// ---- Transcripts, reports, retention

bool Engine::ingestBatch(const QString& place, const TranscriptBatch& batch)
{
    // Returns before noteSpace(), so an empty batch does not end the wait of items refused
    // earlier.
    if (batch.isEmpty()) return true;
    // Not taken: its transcript is read again from before it at the next start.
    if (stopRequested_) return false;
    bool taken = true;
    int full = 0;
    bool wrote = false;
    for (const Ingest::Outcome& outcome : ingest_->apply(batch)) {
        report(outcome, u"transcript"_s);
        if (outcome.isNotTaken()) taken = false;
        if (outcome.isDiskFull()) ++full;
        if (outcome.kind == Ingest::Outcome::Kind::added) wrote = true;
    }
    noteSpace(place, full, wrote);
    store_->saveIfDue();
    return taken;
}

// Keeps the number of items waiting for disk space per place and plans the next try. A new count
// replaces the old one, and once nothing waits the backoff returns to its first value.
void Engine::noteSpace(const QString& place, int full, bool wrote)
{
    if (full > 0)
        waitingForSpace_.insert(place, full);
    else
        waitingForSpace_.remove(place);
    if (waitingForSpace_.isEmpty()) {
        spaceBackoff_ = spaceRetryFirst;
        return;
    }
    // A copy that worked says room may be back: the others are tried soon, though never sooner than
    // the shortest wait after the last try.
    if (full > 0)
        scheduleSpaceRetry(spaceBackoff_);
    else if (wrote)
        scheduleSpaceRetry(spaceRetryFirst);
}

// Keeps the earliest try. With one planned for 100, a request for 160 is ignored; with one for
// 160, a request for 130 takes over and the timer at 160 finds another time on record.
void Engine::scheduleSpaceRetry(double delay)
{
    const double at = queue_->now() + delay;
    if (spaceRetryAt_ && *spaceRetryAt_ <= at) return;
    spaceRetryAt_ = at;
    after(delay, [this, at] {
        // A retry moved earlier since leaves this one nothing to do.
        if (stopped_ || spaceRetryAt_ != at) return;
        retrySpace();
    });
}

void Engine::retrySpace()
{
    // Cleared first, so that a file failing again during this try can plan the next one.
    spaceRetryAt_.reset();
    if (waitingForSpace_.isEmpty()) return;
    // Tried again as at the hourly sweep; what still finds no room schedules the next try, later.
    spaceBackoff_ = std::min(spaceBackoff_ * 2, spaceRetryLongest);
    // The wait was doubled above, so a failure in here already schedules with the longer one,
    // while a full success sets it back through noteSpace().
    retryNotTaken();
    // A place that was not offered again (gone, or nowhere the engine looks) waits no more.
    for (auto it = waitingForSpace_.begin(); it != waitingForSpace_.end();)
        it = store_->retryPaths().contains(it.key()) ? std::next(it) : waitingForSpace_.erase(it);
    // Needed when a waiting file was not tried to the end, for instance because it is settling: no
    // failure was noted, so no timer was set.
    if (!waitingForSpace_.isEmpty() && !spaceRetryAt_) scheduleSpaceRetry(spaceBackoff_);
    schedulePublish();
}

void Engine::readTranscript(const QString& path)
{
    // A batch whose items could not be stored keeps the stored offset before it, here and after a restart.
    const bool taken = transcripts_->readTaking(
        path, now_(), [this, &path](const TranscriptBatch& batch) { return ingestBatch(path, batch); });
    store_->setRetry(path, !taken);
}

// Sends the marked paths through handle() like fresh events, so screenshots are held and young
// files settle again.
void Engine::retryNotTaken()
{
    QStringList paths;
    // A copy, since the loop clears marks in the store.
    const Store::IdSet waiting = store_->retryPaths();
    for (const QString& path : waiting) {
        const bool known = scanner_.scratchpad(path) || transcripts_->owns(path) ||
                           ChromeScreenshots::matches(path) || isInWatchedFolder(path);
        // Gone, or no longer anywhere the engine looks: nothing left to retry.
        if (known && fs::exists(path))
            paths.append(path);
        else
            store_->setRetry(path, false);
    }
    if (!paths.isEmpty()) handle(paths);
}

// Logs added and rejected outcomes; other kinds leave no line. File paths are passed as private
// values.
void Engine::report(const Ingest::Outcome& outcome, const QString& place)
{
    using Kind = Ingest::Outcome::Kind;
    if (outcome.kind == Kind::added)
        Log::write(Log::Category::ingest, Log::Level::info, u"added %1 from %2"_s,
                   {Log::pub(outcome.text), Log::priv(place)});
    else if (outcome.kind == Kind::rejected)
        Log::write(Log::Category::ingest, Log::Level::debug, u"skipped %1: %2"_s,
                   {Log::priv(place), Log::pub(outcome.text)});
}

// ---- Thumbnails

void Engine::queueThumbnail(const QString& id, const QString& file, Date createdAt)
{
    thumbJobs_.push_back({id, file, store_->thumbURL(id).toLocalFile(), createdAt, Ingest::thumbnailPixels});
    // Handed out behind the work running now, so that its publish goes first.
    if (thumbSendPosted_) return;
    thumbSendPosted_ = true;
    post([this] { sendThumbnails(); });
}

void Engine::sendThumbnails()
{
    thumbSendPosted_ = false;
    std::vector<ThumbnailWorkers::Job> jobs = std::move(thumbJobs_);
    thumbJobs_.clear();
    if (stopped_ || jobs.empty()) return;
    // Without helpers the images are made on the queue, newest first. Each is a task of its own,
    // so other work gets its turn in between.
    if (!thumbnails_) {
        std::stable_sort(jobs.begin(), jobs.end(),
                         [](const auto& a, const auto& b) { return a.createdAt > b.createdAt; });
        for (ThumbnailWorkers::Job& job : jobs)
            post([this, job = std::move(job)] {
                if (stopped_) return;
                const auto image = ImageProbe::sourceAt(job.source);
                thumbnailMade(job.id, image && ImageProbe::writeThumbnail(*image, job.target, job.maxPixel));
            });
        return;
    }
    thumbnails_->add(std::move(jobs));
}

// A failed thumbnail changes nothing here; as its file is missing, repairThumbnails() queues it
// again at the next start.
void Engine::thumbnailMade(const QString& id, bool made)
{
    if (stopped_ || !made) return;
    store_->thumbnailLanded(id);
    schedulePublish();
}

// Queues thumbnails for stored images that have none. The loop may run over the store's own items,
// because queueThumbnail() only collects jobs and posts a task.
void Engine::repairThumbnails()
{
    for (const ShelfItem& item : store_->items()) {
        if (item.kind != ShelfItemKind::image || !item.fileURL || !item.fileURL->isLocalFile()) continue;
        const QString file = item.fileURL->toLocalFile();
        if (fs::extension(file).compare(u"svg"_s, Qt::CaseInsensitive) == 0) continue;
        if (fs::exists(store_->thumbURL(item.id).toLocalFile())) continue;
        // As at ingest: a file too large to hold whole gets no thumbnail.
        const auto info = fs::info(file);
        if (!info || !info->isRegular || info->size > FileContent::wholeLimit) continue;
        queueThumbnail(item.id, file, item.createdAt);
    }
}

// Must be called off the queue, since it waits for tasks the queue has to run. The engine must not
// be stopped meanwhile, as the workers are used here outside the queue.
void Engine::waitForThumbnails()
{
    // Until no thumbnail is waiting on the queue and the helpers have made those handed to them.
    for (;;) {
        bool pending = false;
        ThumbnailWorkers* workers = nullptr;
        if (!queue_->sync([&] {
                pending = thumbSendPosted_;
                workers = thumbnails_.get();
            }))
            return;
        // The sending task is still queued; the next sync() waits its turn behind it.
        if (pending) continue;
        if (workers) workers->waitIdle();
        // Images may have been added while the helpers worked, which calls for another round. If
        // the queue has stopped, this stays false and the wait ends.
        bool more = false;
        queue_->sync([&] { more = thumbSendPosted_ || !thumbJobs_.empty(); });
        if (!more) return;
    }
}

void Engine::sweepRetention()
{
    store_->purge(Ingest::cutoff(config_.retentionDays, now_()));
    transcripts_->prune(config_.recentWindow, waitingTranscripts, now_());
    // Bounds the memory these two take. They are emptied together, and a path seen afterwards is
    // judged as if new.
    if (stamps_.size() > stampsLimit) {
        stamps_.clear();
        folderRejected_.clear();
    }
}

}  // namespace vireko
