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

}  // namespace

Store::Store(QString root, Clock now, WorkQueue* autosave, double debounce, double offsetsDebounce)
    : root_(std::move(root)),
      now_(std::move(now)),
      autosave_(autosave),
      debounce_(debounce),
      offsetsDebounce_(offsetsDebounce)
{
    load();
}

Store::~Store()
{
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

bool Store::syncCopies()
{
    if (unsyncedCopies_.isEmpty()) return true;
    const QByteArray folder = QFile::encodeName(itemsDir());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        // No items folder: none of the copies can still be there to name.
        unsyncedCopies_.clear();
        return true;
    }
    // One sync of the file system holding "items" writes every copy and the renames that named them,
    // however many; where it fails each copy and then the folder are synced on their own.
    bool synced = ::syncfs(dir) == 0;
    int code = synced ? 0 : errno;
    if (!synced) {
        synced = true;
        for (const QString& path : std::as_const(unsyncedCopies_)) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;  // deleted since: nothing to name
            if (::fsync(fd) != 0) {
                synced = false;
                code = errno;
            }
            ::close(fd);
        }
        if (synced && ::fsync(dir) != 0) {
            synced = false;
            code = errno;
        }
    }
    ::close(dir);
    if (!synced) {
        Log::write(Log::Category::store, Log::Level::error, u"copies not synced: POSIX %1"_s,
                   {Log::pub(code)});
        return false;
    }
    unsyncedCopies_.clear();
    return true;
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

    const auto bytes = encodeIndex(index);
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
    if (autosave_ && !indexWritePending_)
        indexWritePending_ = autosave_->after(debounce_, [this] { runIndexSave(); });
}

void Store::markOffsetsDirty()
{
    offsetsDirty_ = true;
    if (autosave_ && !offsetsWritePending_)
        offsetsWritePending_ = autosave_->after(offsetsDebounce_, [this] { runOffsetsSave(); });
}

void Store::runIndexSave()
{
    indexWritePending_ = 0;
    if (indexDirty_) saveIndex();
}

void Store::runOffsetsSave()
{
    offsetsWritePending_ = 0;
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
    if (!saveIndex()) return;
    offsetsDirty_ = false;
    writeOffsets();
}

}  // namespace vireko
