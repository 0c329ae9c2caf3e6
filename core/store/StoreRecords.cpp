// Storing items, sessions and prompts, the lookup tables kept in step with them, and the copied files.
#include "core/store/Store.h"

#include "core/model/VirekoPaths.h"

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace vireko {

namespace {

void addID(QHash<QString, Store::IdSet>& table, const QString& key, const QString& id)
{
    table[key].insert(id);
}

// The key goes with its last id, so that no key maps to an empty set.
void removeID(QHash<QString, Store::IdSet>& table, const QString& key, const QString& id)
{
    const auto it = table.find(key);
    if (it == table.end()) return;
    it->erase(id);
    if (it->empty()) table.erase(it);
}

template <typename Record>
bool replaceIfChanged(QMap<QString, Record>& table, const Record& record)
{
    const auto it = table.constFind(record.id);
    if (it != table.constEnd() && *it == record) return false;
    table.insert(record.id, record);
    return true;
}

}  // namespace

QString Store::baseID(const QString& id)
{
    const qsizetype tilde = id.indexOf(u'~');
    return tilde < 0 ? id : id.left(tilde);
}

QList<QUrl> Store::fileURLs(const ShelfItem& item)
{
    QList<QUrl> urls;
    if (item.fileURL) urls.append(*item.fileURL);
    if (item.versions)
        for (const ItemVersion& version : *item.versions)
            urls.append(version.fileURL);
    return urls;
}

QString Store::fileKey(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
}

QString Store::safeFileName(const QString& name)
{
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        if (c == u'%')
            safe += u"%25"_s;
        else if (c == u'/')
            safe += u"%2F"_s;
        else if (c == QChar(0))
            safe += u"%00"_s;
        else
            safe += c;
    }
    // "." and ".." name the folder itself or its parent.
    if (!safe.isEmpty() && safe.count(u'.') == safe.size()) safe.replace(u'.', u"%2E"_s);
    return safe;
}

// ---- records

void Store::upsert(const ShelfItem& item)
{
    const auto it = items_.constFind(item.id);
    if (it != items_.constEnd() && *it == item) return;
    put(item);
    markDirty(true);
}

void Store::upsert(const Session& session)
{
    if (replaceIfChanged(sessions_, session)) markDirty(true);
}

void Store::upsert(const Prompt& prompt)
{
    if (replaceIfChanged(prompts_, prompt)) markDirty(true);
}

// ---- lookup tables

void Store::addRefs(const ShelfItem& item)
{
    for (const QUrl& url : fileURLs(item))
        ++copyRefs_[fileKey(url)];
}

void Store::releaseRefs(const ShelfItem& item)
{
    for (const QUrl& url : fileURLs(item)) {
        const auto it = copyRefs_.find(fileKey(url));
        if (it == copyRefs_.end()) continue;
        if (*it >= 2)
            --*it;
        else
            copyRefs_.erase(it);
    }
}

void Store::indexItem(const ShelfItem& item)
{
    addRefs(item);
    addID(idsByContent_, baseID(item.id), item.id);
    if (item.sourcePath) addID(idsByPath_, *item.sourcePath, item.id);
    byAge_.insert({item.createdAt, item.id});
}

void Store::indexHidden(const HiddenRecord& record)
{
    addRefs(record.item);
    if (record.item.sourcePath) addID(hiddenIDsByPath_, *record.item.sourcePath, record.item.id);
}

void Store::put(const ShelfItem& item)
{
    take(item.id);
    items_.insert(item.id, item);
    indexItem(item);
}

std::optional<ShelfItem> Store::take(const QString& id)
{
    const auto it = items_.find(id);
    if (it == items_.end()) return std::nullopt;
    ShelfItem item = std::move(*it);
    items_.erase(it);
    byAge_.erase({item.createdAt, id});
    releaseRefs(item);
    removeID(idsByContent_, baseID(id), id);
    if (item.sourcePath) removeID(idsByPath_, *item.sourcePath, id);
    return item;
}

void Store::putHidden(const HiddenRecord& record)
{
    takeHidden(record.item.id);
    hiddenItems_.insert(record.item.id, record);
    indexHidden(record);
}

std::optional<HiddenRecord> Store::takeHidden(const QString& id)
{
    const auto it = hiddenItems_.find(id);
    if (it == hiddenItems_.end()) return std::nullopt;
    HiddenRecord record = std::move(*it);
    hiddenItems_.erase(it);
    releaseRefs(record.item);
    if (record.item.sourcePath) removeID(hiddenIDsByPath_, *record.item.sourcePath, id);
    return record;
}

// ---- lookups

QList<ShelfItem> Store::shownItems(const QHash<QString, IdSet>& table, const QString& key) const
{
    QList<ShelfItem> found;
    const auto ids = table.constFind(key);
    if (ids == table.constEnd()) return found;
    for (const QString& id : *ids)
        if (const auto it = items_.constFind(id); it != items_.constEnd()) found.append(*it);
    return found;
}

QList<ShelfItem> Store::itemsWithContent(const QString& contentKey) const
{
    return shownItems(idsByContent_, contentKey);
}

QList<ShelfItem> Store::itemsAtSourcePath(const QString& path) const
{
    return shownItems(idsByPath_, path);
}

std::optional<ShelfItem> Store::artifact(const QString& path) const
{
    for (const ShelfItem& item : itemsAtSourcePath(path))
        if (item.kind == ShelfItemKind::artifact) return item;
    return std::nullopt;
}

// ---- files

std::optional<QUrl> Store::copyIn(const QByteArray& bytes, const QString& id, const QString& ext,
                                  WriteError* error)
{
    const QString path = itemsDir() + u'/' + safeFileName(id + u'.' + ext);
    const QUrl target = QUrl::fromLocalFile(path);
    if (QFileInfo::exists(path)) return target;
    if (!writeAtomically(path, bytes, error, 0666, Durability::cacheOnly)) return std::nullopt;
    unsyncedCopies_.append(path);
    return target;
}

std::optional<QUrl> Store::copyIn(TemporaryFile& staged, const QString& id, const QString& ext,
                                  WriteError* error)
{
    const QString path = itemsDir() + u'/' + safeFileName(id + u'.' + ext);
    const QUrl target = QUrl::fromLocalFile(path);
    if (QFileInfo::exists(path)) return target;
    if (!staged.commit(path, Durability::cacheOnly, error)) return std::nullopt;
    unsyncedCopies_.append(path);
    return target;
}

QUrl Store::thumbURL(const QString& id) const
{
    return QUrl::fromLocalFile(thumbsDir() + u'/' + safeFileName(id + u".jpg"_s));
}

void Store::thumbnailLanded(const QString& id)
{
    // Hidden items are in the snapshot as well, and keep their files until they are deleted.
    if (items_.contains(id) || isHidden(id))
        ++revision_;
    else
        deleteFile(thumbURL(id).toLocalFile());
}

void Store::deleteFile(const QString& path) const
{
    ::unlink(QFile::encodeName(path).constData());
}

void Store::deleteCopy(const QUrl& url) const
{
    // An index damaged or edited by hand may name any file; only our own copies are ever deleted.
    if (!url.isLocalFile()) return;
    const QFileInfo file(QDir::cleanPath(url.toLocalFile()));
    const QString name = file.fileName();
    if (name.isEmpty() || name == u"."_s || name == u".."_s) return;
    if (VirekoPaths::canonicalPath(file.absolutePath()) != canonicalItemsDir_) return;
    deleteFile(file.absoluteFilePath());
}

void Store::removeFiles(const ShelfItem& item)
{
    for (const QUrl& url : fileURLs(item))
        if (!copyRefs_.contains(fileKey(url))) deleteCopy(url);
    deleteFile(thumbURL(item.id).toLocalFile());
}

void Store::remove(const QString& id)
{
    const auto item = take(id);
    if (!item) return;
    removeFiles(*item);
    markDirty(true);
}

void Store::dropFiles(const QList<ItemVersion>& versions)
{
    for (const ItemVersion& version : versions)
        if (!copyRefs_.contains(fileKey(version.fileURL))) deleteCopy(version.fileURL);
}

void Store::trimVersions(qint64 keeping)
{
    const qint64 n = std::max<qint64>(keeping, 0);
    QList<ItemVersion> dropped;
    const auto trimmed = [&](ShelfItem item) -> std::optional<ShelfItem> {
        if (!item.versions || item.versions->size() <= n) return std::nullopt;
        const qsizetype drop = item.versions->size() - n;
        dropped.append(item.versions->mid(0, drop));
        if (n == 0)
            item.versions.reset();
        else
            item.versions = item.versions->mid(drop);
        return item;
    };
    for (const ShelfItem& item : items_.values())
        if (auto changed = trimmed(item)) put(*changed);
    for (const HiddenRecord& record : hiddenItems_.values())
        if (auto changed = trimmed(record.item))
            putHidden(HiddenRecord{std::move(*changed), record.hiddenAt});
    if (dropped.isEmpty()) return;
    dropFiles(dropped);
    markDirty(true);
}

}  // namespace vireko
