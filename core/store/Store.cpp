// Loading the store at start-up and writing its two files, debounced and on flush.
#include "core/store/Store.h"

#include "core/model/Log.h"
#include "core/model/RegularFile.h"
#include "core/model/VirekoPaths.h"

#include <fcntl.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

using namespace Qt::StringLiterals;

namespace vireko {

namespace {

// Something is at the path, even a link to nothing.
bool somethingAt(const QString& path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// Writes one of the store's files, which hold prompts and paths and so are kept private to the user;
// a failure is logged.
bool writeFile(const QString& what, const QString& path, const std::optional<QByteArray>& bytes)
{
    // No bytes: a value without a JSON form (a date that is not a finite number).
    WriteError error{u"EncodingError"_s, 0};
    if (bytes && writeAtomically(path, *bytes, &error, 0600)) return true;
    Log::write(Log::Category::store, Log::Level::error, u"%1 not saved: %2 %3"_s,
               {Log::pub(what), Log::pub(error.domain), Log::pub(error.code)});
    return false;
}

// Copies synced in one go: their descriptors are open together.
constexpr qsizetype syncBatch = 256;

}  // namespace

struct Store::SaveJob {
    quint64 generation = 0;
    QString itemsDir, indexPath, offsetsPath;
    QStringList copies;
    qint64 copiesUpTo = 0;  // the sequence number after the last of `copies`
    std::optional<Index> index;
    std::optional<QMap<QString, quint64>> offsets;
};

struct Store::SaveResult {
    qint64 copiesUpTo = 0;
    bool indexTried = false;
    bool copiesSynced = true;
    bool indexWritten = false;
    bool encodable = true;
    bool offsetsTried = false;
    bool offsetsWritten = false;
};

// Where the writer leaves the result of its save for the autosave queue.
struct Store::SaveSlot {
    std::mutex mutex;
    std::optional<std::pair<quint64, SaveResult>> done;
};

Store::Store(QString root, Clock now, WorkQueue* autosave, double debounce, double offsetsDebounce,
             WorkQueue* writer)
    : root_(std::move(root)),
      now_(std::move(now)),
      autosave_(autosave),
      debounce_(debounce),
      offsetsDebounce_(offsetsDebounce),
      writer_(autosave ? writer : nullptr),
      saveSlot_(std::make_shared<SaveSlot>())
{
    load();
}

Store::~Store()
{
    // A save the writer is doing holds none of the store's tables, but it writes the store's files: it
    // ends before the store does, so that a store opened next on the same folder sees its files settled.
    if (writer_) writer_->sync([] {});
    if (!autosave_) return;
    if (indexWritePending_) autosave_->cancel(indexWritePending_);
    if (offsetsWritePending_) autosave_->cancel(offsetsWritePending_);
}

QString Store::itemsDir() const
{
    return root_ + u"/items"_s;
}

QString Store::thumbsDir() const
{
    return root_ + u"/thumbs"_s;
}

QString Store::indexPath() const
{
    return root_ + u"/index.json"_s;
}

QString Store::offsetsPath() const
{
    return root_ + u"/offsets.json"_s;
}

void Store::load()
{
    QDir().mkpath(itemsDir());
    QDir().mkpath(thumbsDir());
    canonicalItemsDir_ = VirekoPaths::canonicalPath(itemsDir());
    for (const QString& folder : {root_, itemsDir(), thumbsDir()})
        removeStaleTemporaries(folder);

    const QString path = indexPath();
    const auto bytes = readRegularFile(path);
    const auto index = bytes ? Index::fromJson(*bytes) : std::nullopt;
    if (index) {
        isFirstRun_ = false;
        previousRunAt_ = index->lastRunAt;
        for (const ShelfItem& item : index->items)
            if (!items_.contains(item.id)) items_.insert(item.id, item);
        for (const Session& session : index->sessions)
            if (!sessions_.contains(session.id)) sessions_.insert(session.id, session);
        for (const Prompt& prompt : index->prompts)
            if (!prompts_.contains(prompt.id)) prompts_.insert(prompt.id, prompt);
        for (const QString& id : index->hidden.value_or(QStringList{}))
            hidden_.insert(id);
        for (const HiddenRecord& record : index->hiddenItems.value_or(QList<HiddenRecord>{}))
            if (!hiddenItems_.contains(record.item.id)) hiddenItems_.insert(record.item.id, record);
        deleted_ = index->deleted.value_or(QMap<QString, Date>{});
        deletedPaths_ = index->deletedPaths.value_or(QMap<QString, Date>{});
        titleChecks_ = index->titleChecks.value_or(QMap<QString, Date>{});
        for (const QString& path : index->retry.value_or(QStringList{}))
            retry_.insert(path);
    } else {
        isFirstRun_ = true;
        if (somethingAt(path)) moveAside(path);
    }

    // Offsets that do not decode are only a cost (transcripts are read again); what is no regular file
    // is moved aside, as the index is, so that the next write can take its place.
    if (const auto offsetBytes = readRegularFile(offsetsPath())) {
        if (auto offsets = decodeOffsets(*offsetBytes)) offsets_ = std::move(*offsets);
    } else if (somethingAt(offsetsPath())) {
        moveAside(offsetsPath());
    }

    launchedAt_ = now_();
    for (const ShelfItem& item : std::as_const(items_))
        indexItem(item);
    for (const HiddenRecord& record : std::as_const(hiddenItems_))
        indexHidden(record);
}

void Store::moveAside(const QString& path) const
{
    if (!moveAsideUnreadable(path, now_().toDateTime()))
        Log::write(Log::Category::store, Log::Level::error, u"%1 unreadable and not moved aside: %2"_s,
                   {Log::pub(QFileInfo(path).fileName()), Log::pub(QString::fromLocal8Bit(strerror(errno)))});
}

bool Store::syncFiles(const QString& folder, const QStringList& paths)
{
    if (paths.isEmpty()) return true;
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // No items folder: none of the copies can still be there to name.
    if (dir < 0) return true;
    // Only our own files and their folder: a sync of the whole file system would wait for every other
    // program's writes to it as well. Writeback of a batch starts for all of its copies before the first
    // wait, so that the disk takes them together.
    bool synced = true;
    bool wholeSystem = false;  // some copy's file system cannot sync a single file
    int code = 0;
    std::vector<int> fds;
    for (qsizetype first = 0; first < paths.size(); first += syncBatch) {
        fds.clear();
        for (qsizetype i = first; i < std::min(paths.size(), first + syncBatch); ++i) {
            const int fd = ::open(QFile::encodeName(paths[i]).constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;  // deleted since: nothing to name
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            fds.push_back(fd);
        }
        for (const int fd : fds) {
            if (::fdatasync(fd) != 0) {
                if (errno == EINVAL) {
                    wholeSystem = true;
                } else if (synced) {
                    synced = false;
                    code = errno;
                }
            }
            ::close(fd);
        }
    }
    if (synced && wholeSystem && ::syncfs(dir) != 0) {
        synced = false;
        code = errno;
    }
    // A folder that cannot be synced on its own (EINVAL) keeps its entries with the file system's sync.
    if (synced && ::fsync(dir) != 0 && errno != EINVAL) {
        synced = false;
        code = errno;
    }
    ::close(dir);
    if (!synced)
        Log::write(Log::Category::store, Log::Level::error, u"copies not synced: POSIX %1"_s,
                   {Log::pub(code)});
    return synced;
}

bool Store::syncCopies()
{
    if (!syncFiles(itemsDir(), unsyncedCopies_)) return false;
    unsyncedBase_ += unsyncedCopies_.size();
    unsyncedCopies_.clear();
    return true;
}

Store::Index Store::currentIndex() const
{
    Index index;
    index.lastRunAt = now_();
    index.items = items_.values();
    index.sessions = sessions_.values();
    index.prompts = prompts_.values();
    // In code-point order, which is the order of the UTF-8 bytes; the set's own order compares UTF-16 code
    // units, which puts characters beyond U+FFFF before those from U+E000 up.
    QStringList hidden(hidden_.begin(), hidden_.end());
    std::stable_sort(hidden.begin(), hidden.end(),
                     [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    index.hidden = std::move(hidden);
    index.hiddenItems = hiddenItems_.values();
    index.deleted = deleted_;
    index.deletedPaths = deletedPaths_;
    index.titleChecks = titleChecks_;
    index.retry = QStringList(retry_.begin(), retry_.end());
    return index;
}

bool Store::saveIndex()
{
    // The index may only name copies that a crash cannot take back.
    if (!syncCopies()) {
        indexDirty_ = true;
        indexSaved_ = false;
        return false;
    }
    indexDirty_ = false;
    indexDirtySince_.reset();
    const auto bytes = encodeIndex(currentIndex());
    indexSaved_ = writeFile(u"index"_s, indexPath(), bytes);
    // A write that failed is tried again by the next save; a record without a JSON form would only fail
    // again.
    if (!indexSaved_ && bytes) indexDirty_ = true;
    return indexSaved_;
}

void Store::writeOffsets()
{
    writeFile(u"offsets"_s, offsetsPath(), encodeOffsets(offsets_));
}

void Store::markDirty(bool bumpRevision)
{
    if (bumpRevision) ++revision_;
    indexDirty_ = true;
    if (autosave_ && !indexWritePending_) {
        indexWritePending_ = autosave_->after(debounce_, [this] { runIndexSave(); });
        indexDirtySince_ = now_();
    }
}

void Store::markOffsetsDirty()
{
    offsetsDirty_ = true;
    if (autosave_ && !offsetsWritePending_) {
        offsetsWritePending_ = autosave_->after(offsetsDebounce_, [this] { runOffsetsSave(); });
        offsetsDirtySince_ = now_();
    }
}

void Store::saveIfDue()
{
    if (!autosave_) return;
    collectSave();
    const Date now = now_();
    const auto due = [&](WorkQueue::Id pending, const std::optional<Date>& since, double delay) {
        return pending && since && now - *since >= delay;
    };
    const bool index = due(indexWritePending_, indexDirtySince_, debounce_);
    const bool offsets = due(offsetsWritePending_, offsetsDirtySince_, offsetsDebounce_);
    if (index) {
        autosave_->cancel(indexWritePending_);
        runIndexSave();
    }
    if (offsets) {
        autosave_->cancel(offsetsWritePending_);
        runOffsetsSave();
    }
}

void Store::runIndexSave()
{
    indexWritePending_ = 0;
    indexDirtySince_.reset();
    if (!indexDirty_) return;
    if (writer_)
        startSave(true, false);
    else
        saveIndex();
}

void Store::startSave(bool index, bool offsets)
{
    collectSave();
    if (saveRunning_) {
        againIndex_ = againIndex_ || index;
        againOffsets_ = againOffsets_ || offsets;
        return;
    }
    index = index && indexDirty_;
    offsets = offsets && offsetsDirty_;
    if (!index && !offsets) return;
    auto job = std::make_shared<SaveJob>();
    job->generation = ++saveGeneration_;
    job->itemsDir = itemsDir();
    job->indexPath = indexPath();
    job->offsetsPath = offsetsPath();
    if (index) {
        indexDirty_ = false;
        indexDirtySince_.reset();
        job->copies = unsyncedCopies_;
        job->copiesUpTo = unsyncedBase_ + unsyncedCopies_.size();
        job->index = currentIndex();
    }
    if (offsets) {
        offsetsDirty_ = false;
        offsetsDirtySince_.reset();
        job->offsets = offsets_;
    }
    saveRunning_ = true;
    // The store outlives the job (its destructor waits for the writer), not the result on its way back.
    writer_->post([this, job, slot = saveSlot_.get(), life = std::weak_ptr<SaveSlot>(saveSlot_)] {
        SaveResult result;
        result.copiesUpTo = job->copiesUpTo;
        if (job->index) {
            result.indexTried = true;
            result.copiesSynced = syncFiles(job->itemsDir, job->copies);
            if (result.copiesSynced) {
                const auto bytes = encodeIndex(*job->index);
                result.encodable = bytes.has_value();
                result.indexWritten = writeFile(u"index"_s, job->indexPath, bytes);
            }
            indexSaved_ = result.indexWritten;
        }
        if (job->offsets) {
            result.offsetsTried = true;
            // Offsets say how far the transcripts' items are stored: never written ahead of the index.
            if (indexSaved_) {
                writeFile(u"offsets"_s, job->offsetsPath, encodeOffsets(*job->offsets));
                result.offsetsWritten = true;
            }
        }
        {
            std::lock_guard lock(slot->mutex);
            slot->done.emplace(job->generation, result);
        }
        autosave_->post([this, life] {
            if (life.lock()) collectSave();
        });
    });
}

void Store::collectSave()
{
    std::optional<std::pair<quint64, SaveResult>> done;
    {
        std::lock_guard lock(saveSlot_->mutex);
        done.swap(saveSlot_->done);
    }
    if (done) finishSave(done->first, done->second);
}

void Store::finishSave(quint64 generation, const SaveResult& result)
{
    if (result.copiesSynced) {
        const qint64 synced =
            std::clamp<qint64>(result.copiesUpTo - unsyncedBase_, 0, unsyncedCopies_.size());
        unsyncedCopies_.remove(0, synced);
        unsyncedBase_ += synced;
    }
    // A flush came after this save and wrote everything since.
    if (generation != saveGeneration_) return;
    saveRunning_ = false;
    // Tried again by the next save; a record without a JSON form would only fail again.
    if (result.indexTried && !result.indexWritten && result.encodable) indexDirty_ = true;
    if (result.offsetsTried && !result.offsetsWritten) offsetsDirty_ = true;
    if (againIndex_ || againOffsets_) {
        const bool index = againIndex_;
        const bool offsets = againOffsets_;
        againIndex_ = againOffsets_ = false;
        startSave(index, offsets);
    }
}

void Store::runOffsetsSave()
{
    offsetsWritePending_ = 0;
    offsetsDirtySince_.reset();
    if (writer_) {
        startSave(indexDirty_, offsetsDirty_);
        return;
    }
    // Offsets say how far the transcripts' items are stored: never written ahead of the index holding them.
    if (indexDirty_) saveIndex();
    if (!indexSaved_) return;
    if (offsetsDirty_) {
        offsetsDirty_ = false;
        writeOffsets();
    }
}

void Store::setNeedsSave()
{
    markDirty(true);
}

void Store::flush()
{
    if (writer_) {
        // Whatever the writer is doing ends first; this save covers what was waiting for it.
        writer_->sync([] {});
        againIndex_ = againOffsets_ = false;
        collectSave();
        saveRunning_ = false;
        ++saveGeneration_;
    }
    if (!saveIndex()) return;
    offsetsDirty_ = false;
    writeOffsets();
}

}  // namespace vireko
