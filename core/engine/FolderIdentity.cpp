#include "core/engine/FolderIdentity.h"

#include "core/engine/FileSystem.h"
#include "core/model/Hex.h"
#include "core/store/Store.h"

namespace vireko::FolderIdentity {

QString itemID(const QString& key, const QString& path)
{
    return key + QStringLiteral("~f") + Hex::sha256(path.toUtf8()).left(16);
}

bool isFolderOnly(const ShelfItem& item)
{
    return item.sourceKinds == SourceSet{Source::folder};
}

std::optional<ShelfItem> sameFile(const QString& key, const QString& path, const QList<ShelfItem>& items)
{
    for (const ShelfItem& item : items)
        if (item.sourcePath == path && item.sourceKinds.contains(Source::folder) &&
            Store::baseID(item.id) == key)
            return item;
    return std::nullopt;
}

std::optional<ShelfItem> moved(const QString& key, const QString& path, const QList<ShelfItem>& items,
                               const std::function<bool(const QString&)>& fileExists)
{
    std::optional<ShelfItem> best;
    for (const ShelfItem& item : items) {
        if (Store::baseID(item.id) != key || !isFolderOnly(item) || !item.sourcePath || *item.sourcePath == path)
            continue;
        if (fileExists(*item.sourcePath)) continue;
        if (!best || item.createdAt > best->createdAt) best = item;
    }
    return best;
}

ShelfItem relocated(const ShelfItem& item, const QString& path, const QString& sessionID, Date createdAt,
                    std::optional<Date> seenAt)
{
    const bool samePlace = item.sessionID == sessionID && item.sourcePath &&
                           fs::parentPath(*item.sourcePath) == fs::parentPath(path);
    ShelfItem result = item;
    result.sourcePath = path;
    result.title = fs::lastComponent(path);
    if (!samePlace) {
        result.sessionID = sessionID;
        result.promptID.reset();
        result.createdAt = createdAt;
        result.seenAt = seenAt;
    }
    return result;
}

std::optional<QString> folderKey(const ShelfItem& item)
{
    if (!isFolderOnly(item)) return std::nullopt;
    return item.sessionID + u'|' + (item.sourcePath ? fs::parentPath(*item.sourcePath) : QString());
}

}  // namespace vireko::FolderIdentity
