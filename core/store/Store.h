// The engine's memory of what it captured: items, sessions, prompts, hidden items, deletion marks, read
// offsets and title checks, kept in "index.json" and "offsets.json" with the copied files beside them.
#pragma once

#include "core/model/AtomicFile.h"
#include "core/model/Date.h"
#include "core/model/IdSet.h"
#include "core/model/Session.h"
#include "core/model/ShelfItem.h"
#include "core/queue/WorkQueue.h"
#include "core/store/HiddenRecord.h"
#include "core/store/Snapshot.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <optional>
#include <set>

namespace vireko {

// Lives on the engine's queue: no call may come from another thread, and it holds no lock. The folder
// paths and thumbURL() depend only on the root and may be asked from any thread.
class Store {
public:
    using Clock = std::function<Date()>;
    using IdSet = vireko::IdSet;

    // The in-memory form of "index.json".
    struct Index {
        qint64 version = 1;
        std::optional<Date> lastRunAt;
        QList<ShelfItem> items;
        QList<Session> sessions;
        QList<Prompt> prompts;
        std::optional<QStringList> hidden;
        std::optional<QList<HiddenRecord>> hiddenItems;
        std::optional<QMap<QString, Date>> deleted;
        std::optional<QMap<QString, Date>> deletedPaths;
        std::optional<QMap<QString, Date>> titleChecks;
        // Files and transcripts whose items could not be stored yet; written only when there are some.
        std::optional<QStringList> retry;

        bool operator==(const Index&) const = default;

        // Items and hidden records that do not decode are skipped; any other fault fails the whole index.
        static std::optional<Index> fromJson(const QByteArray& bytes);
    };

    // One element of a list that tolerates bad elements: absent when the element does not decode.
    template <typename T>
    struct Lossy {
        std::optional<T> value;
        static Lossy decode(const QJsonValue& element) { return Lossy{T::fromJson(element)}; }
    };

    // Loads the store in `root`. `autosave` (not owned, outlives the store) runs the debounced saves;
    // without it nothing is written until flush(). With a `writer` (not owned, outlives the store) the
    // debounced saves make the copies durable and write the files there, so that the autosave queue never
    // waits for the disk; it must run its work in order.
    explicit Store(QString root, Clock now = &Date::now, WorkQueue* autosave = nullptr, double debounce = 2.0,
                   double offsetsDebounce = 5.0, WorkQueue* writer = nullptr);
    // Writes nothing and cancels the pending saves; run it on the queue or after the queue has stopped. A
    // save already handed to the writer is waited for.
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Folders and files.
    const QString& root() const { return root_; }
    QString itemsDir() const;
    QString thumbsDir() const;
    QString indexPath() const;
    QString offsetsPath() const;

    // The tables, read only.
    const QMap<QString, ShelfItem>& items() const { return items_; }
    const QMap<QString, Session>& sessions() const { return sessions_; }
    const QMap<QString, Prompt>& prompts() const { return prompts_; }
    const QMap<QString, quint64>& offsets() const { return offsets_; }
    const IdSet& hidden() const { return hidden_; }
    const QMap<QString, HiddenRecord>& hiddenItems() const { return hiddenItems_; }
    const QMap<QString, Date>& deleted() const { return deleted_; }
    const QMap<QString, Date>& deletedPaths() const { return deletedPaths_; }
    const QMap<QString, Date>& titleChecks() const { return titleChecks_; }
    // Paths found while their items could not be stored (the items folder unwritable, the file unreadable):
    // offered again at the next start and sweep.
    const IdSet& retryPaths() const { return retry_; }

    qint64 revision() const { return revision_; }
    bool isFirstRun() const { return isFirstRun_; }
    std::optional<Date> previousRunAt() const { return previousRunAt_; }
    Date launchedAt() const { return launchedAt_; }

    // Saving.
    void setNeedsSave();
    // Writes both files now, changed or not, after any save the writer is doing.
    void flush();
    // Starts the saves whose delay has passed by the clock: long work that holds the autosave queue calls
    // it now and then, since the queue's timers wait behind it. Cheap when nothing is due.
    void saveIfDue();

    // The shelf's view: the newest `limit` items, every session, their prompts and the hidden items.
    Snapshot snapshot(qint64 limit);

    // Records, lookups and files.
    void upsert(const ShelfItem& item);
    void upsert(const Session& session);
    void upsert(const Prompt& prompt);
    QList<ShelfItem> itemsWithContent(const QString& contentKey) const;
    QList<ShelfItem> itemsAtSourcePath(const QString& path) const;
    std::optional<ShelfItem> artifact(const QString& path) const;
    // Copies bytes into "items" as the item's file; an existing file of that name is kept as it is. Copies
    // are not synced one by one: the next save syncs them together before it writes the index naming them.
    std::optional<QUrl> copyIn(const QByteArray& bytes, const QString& id, const QString& ext,
                               WriteError* error = nullptr);
    // The same for bytes already written to a temporary in "items", which becomes the item's file.
    std::optional<QUrl> copyIn(TemporaryFile& staged, const QString& id, const QString& ext,
                               WriteError* error = nullptr);
    QUrl thumbURL(const QString& id) const;
    // A thumbnail written after its item was stored: the revision rises, so that the item is published
    // again with it; nothing is saved, the index names no thumbnails. A thumbnail whose item went meanwhile
    // (removed, replaced) is deleted, so that none outlives its item.
    void thumbnailLanded(const QString& id);
    void remove(const QString& id);
    void dropFiles(const QList<ItemVersion>& versions);
    void trimVersions(qint64 keeping);
    // The content key: the id up to its first "~".
    static QString baseID(const QString& id);
    // The item's own file, then the file of each stored version.
    static QList<QUrl> fileURLs(const ShelfItem& item);

    // Hiding, deletion, seen marks, retention.
    void hide(const QString& id);
    bool unhide(const QString& id);
    bool isHidden(const QString& id) const;
    bool isHiddenSourcePath(const QString& path) const;
    qint64 deleteItems(const QStringList& ids);
    qint64 deleteAll(const IdSet& sparing);
    bool isDeleted(const QString& id, const std::optional<QString>& sourcePath, Date createdAt) const;
    bool hasIngested(const QString& path, Date modified) const;
    void markSeen(const QStringList& ids, Date at);
    QStringList purge(Date olderThan);
    void setOffset(quint64 offset, const QString& path);
    void setTitleChecked(const QString& sessionID, Date modified);
    void setRetry(const QString& path, bool retry);

private:
    // The tests' read-only view of the derived tables and the save state.
    friend struct StoreInspector;

    // The key of a file in copyRefs_.
    static QString fileKey(const QUrl& url);
    // A file name made from an item id that cannot leave its folder: "%", "/" and NUL are escaped, and a
    // name of only dots is escaped whole.
    static QString safeFileName(const QString& name);

    struct CachedSnapshot {
        qint64 revision;
        qint64 limit;
        Snapshot snapshot;
    };
    struct TableCounts {
        qsizetype items, hiddenItems, deleted, deletedPaths, sessions, prompts, titleChecks;
        bool operator==(const TableCounts&) const = default;
    };

    void load();
    // Compact JSON; every object's keys come out in ascending order.
    static std::optional<QByteArray> encodeIndex(const Index& index);
    static std::optional<QByteArray> encodeOffsets(const QMap<QString, quint64>& offsets);
    static std::optional<QMap<QString, quint64>> decodeOffsets(const QByteArray& bytes);
    void moveAside(const QString& path) const;
    // False when the index could not be written; it stays dirty unless a record has no JSON form.
    bool saveIndex();
    // Makes the copies written since the last save durable, with their folder entries: false when that
    // failed, and then they are tried again at the next save.
    bool syncCopies();
    // Makes the copies in `paths` (inside `folder`) and their names durable, each on its own so that the
    // rest of the disk's writes are not waited for; false, logged, when that failed.
    static bool syncFiles(const QString& folder, const QStringList& paths);
    // Everything "index.json" holds, as of now.
    Index currentIndex() const;

    // A save handed to the writer, and what came of it.
    struct SaveJob;
    struct SaveResult;
    struct SaveSlot;
    // Hands the writer a save of the index (with the copies it names) and/or the offsets; one at a time,
    // the next waiting for the one before to end.
    void startSave(bool index, bool offsets);
    // Takes in the result of the save the writer finished, if any.
    void collectSave();
    void finishSave(quint64 generation, const SaveResult& result);
    void writeOffsets();
    void markDirty(bool bumpRevision);
    void markOffsetsDirty();
    void runIndexSave();
    void runOffsetsSave();

    void put(const ShelfItem& item);
    std::optional<ShelfItem> take(const QString& id);
    void putHidden(const HiddenRecord& record);
    std::optional<HiddenRecord> takeHidden(const QString& id);
    void indexItem(const ShelfItem& item);
    void indexHidden(const HiddenRecord& record);
    void addRefs(const ShelfItem& item);
    void releaseRefs(const ShelfItem& item);
    void removeFiles(const ShelfItem& item);
    // Deletes a file only when it is one of our own copies, directly inside "items".
    void deleteCopy(const QUrl& url) const;
    void deleteFile(const QString& path) const;

    // The shown items whose ids the table holds under the key.
    QList<ShelfItem> shownItems(const QHash<QString, IdSet>& table, const QString& key) const;

    TableCounts tableCounts() const;
    bool pruneVersions(Date olderThan);
    static std::optional<ShelfItem> pruned(const ShelfItem& item, Date olderThan,
                                           QList<ItemVersion>& dropped);

    QString root_;
    QMap<QString, ShelfItem> items_;
    // The items' ids newest first (equal times by id), the order a snapshot shows them in; kept with
    // items_ by indexItem() and take().
    struct AgeKey {
        Date createdAt;
        QString id;
    };
    struct NewerFirst {
        bool operator()(const AgeKey& a, const AgeKey& b) const;
    };
    std::set<AgeKey, NewerFirst> byAge_;
    QMap<QString, Session> sessions_;
    QMap<QString, Prompt> prompts_;
    QMap<QString, quint64> offsets_;
    IdSet hidden_;
    QMap<QString, HiddenRecord> hiddenItems_;
    QMap<QString, Date> deleted_;
    QMap<QString, Date> deletedPaths_;
    QMap<QString, Date> titleChecks_;
    IdSet retry_;
    qint64 revision_ = 0;
    bool isFirstRun_ = true;
    std::optional<Date> previousRunAt_;
    Date launchedAt_;
    Clock now_;
    WorkQueue* autosave_;
    double debounce_;
    double offsetsDebounce_;
    WorkQueue* writer_;
    bool indexDirty_ = false;
    // Whether the last index save succeeded (or none was needed): offsets are written only then. The
    // writer reads and sets it while a save is handed to it.
    std::atomic<bool> indexSaved_ = true;
    QStringList unsyncedCopies_;  // written since the last save, not yet synced
    qint64 unsyncedBase_ = 0;     // the number of copies ever synced: the sequence number of the first
    bool offsetsDirty_ = false;
    std::optional<Date> indexDirtySince_;  // by the clock, while a debounced index save waits
    std::optional<Date> offsetsDirtySince_;
    // A save is with the writer; what fell due meanwhile waits for it.
    bool saveRunning_ = false;
    bool againIndex_ = false;
    bool againOffsets_ = false;
    quint64 saveGeneration_ = 0;  // of the newest save started; results of older ones are only partly used
    std::shared_ptr<SaveSlot> saveSlot_;
    WorkQueue::Id indexWritePending_ = 0;  // the scheduled save, 0 when none
    WorkQueue::Id offsetsWritePending_ = 0;
    QHash<QString, IdSet> idsByContent_;
    QHash<QString, IdSet> idsByPath_;
    QHash<QString, IdSet> hiddenIDsByPath_;
    QHash<QString, qint64> copyRefs_;
    std::optional<CachedSnapshot> cachedSnapshot_;
    qint64 snapshotBuilds_ = 0;
    QString canonicalItemsDir_;  // resolved once, for the check that a file is our own copy
};

}  // namespace vireko
