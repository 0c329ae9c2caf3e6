// Shared pieces of the store tests: a settable clock, item builders, file checks and the table invariants.
#pragma once

#include "core/store/Store.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace vireko {

// What only the tests look at: the store's derived tables, its save state and its file naming.
struct StoreInspector {
    static qint64 snapshotBuilds(const Store& store) { return store.snapshotBuilds_; }
    static bool indexDirty(const Store& store) { return store.indexDirty_; }
    static bool offsetsDirty(const Store& store) { return store.offsetsDirty_; }
    static const QStringList& unsyncedCopies(const Store& store) { return store.unsyncedCopies_; }
    static const QHash<QString, Store::IdSet>& idsByContent(const Store& store)
    {
        return store.idsByContent_;
    }
    static const QHash<QString, Store::IdSet>& idsByPath(const Store& store) { return store.idsByPath_; }
    static const QHash<QString, Store::IdSet>& hiddenIDsByPath(const Store& store)
    {
        return store.hiddenIDsByPath_;
    }
    static const QHash<QString, qint64>& copyRefs(const Store& store) { return store.copyRefs_; }
    // The ids of the order kept beside the table, newest first.
    static QStringList idsByAge(const Store& store)
    {
        QStringList ids;
        for (const auto& key : store.byAge_)
            ids.append(key.id);
        return ids;
    }
    static QString fileKey(const QUrl& url) { return Store::fileKey(url); }
    static QString safeFileName(const QString& name) { return Store::safeFileName(name); }
};

}  // namespace vireko

namespace vireko::test {

// A clock the test moves by hand.
struct ManualClock {
    Date now{700000000.0};
    Store::Clock clock()
    {
        return [this] { return now; };
    }
};

// An image item of session "s1" without a file.
ShelfItem makeItem(const QString& id, Date createdAt, const std::optional<QString>& sourcePath = std::nullopt,
                   const QString& sessionID = QStringLiteral("s1"));
// Copies a few bytes into the store for `name` and gives the item that file.
ShelfItem withCopy(Store& store, ShelfItem item, const QString& name);
// A version whose file is a fresh copy in the store.
ItemVersion copiedVersion(Store& store, const QString& name, Date createdAt);
// Writes a placeholder thumbnail for the id.
void writeThumb(const Store& store, const QString& id);

bool exists(const QUrl& url);
bool exists(const QString& path);

// The backups of an unreadable index in `root`, by name.
QStringList backups(const QString& root);

// Empty when the four derived tables are exactly what the items and hidden records imply; else what differs.
QString derivedTablesMismatch(const Store& store);

// Empty when the text is compact JSON whose objects all list their keys in ascending order; else the fault.
QString compactSortedFault(const QByteArray& json);

}  // namespace vireko::test
