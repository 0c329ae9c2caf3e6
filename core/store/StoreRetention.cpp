// Hiding and unhiding, deletion and its marks, seen marks, read offsets, title checks and the purge.
#include "core/store/Store.h"

#include <QFileInfo>

namespace vireko {

namespace {

template <typename Value>
void keepOnly(QMap<QString, Value>& table, const std::function<bool(const QString&, const Value&)>& keep)
{
    for (auto it = table.begin(); it != table.end();)
        it = keep(it.key(), *it) ? std::next(it) : table.erase(it);
}

}  // namespace

// ---- hiding

void Store::hide(const QString& id)
{
    if (auto item = take(id)) putHidden(HiddenRecord{std::move(*item), now_()});
    hidden_.insert(id);
    markDirty(true);
}

bool Store::unhide(const QString& id)
{
    hidden_.erase(id);
    auto record = takeHidden(id);
    if (record) put(record->item);
    markDirty(true);
    return record.has_value();
}

bool Store::isHidden(const QString& id) const
{
    return hidden_.contains(id);
}

bool Store::isHiddenSourcePath(const QString& path) const
{
    return hiddenIDsByPath_.contains(path);
}

// ---- deletion

qint64 Store::deleteItems(const QStringList& ids)
{
    const Date at = now_();
    qint64 count = 0;
    for (const QString& id : ids) {
        auto shown = take(id);
        auto record = takeHidden(id);
        if (!shown && !record) continue;
        const ShelfItem& item = shown ? *shown : record->item;
        removeFiles(item);
        deleted_.insert(id, at);
        if (item.sourcePath) deletedPaths_.insert(*item.sourcePath, at);
        ++count;
    }
    if (count > 0) markDirty(true);
    return count;
}

qint64 Store::deleteAll(const IdSet& sparing)
{
    QStringList ids;
    for (const QString& id : items_.keys())
        if (!sparing.contains(id)) ids.append(id);
    for (const QString& id : hiddenItems_.keys())
        if (!sparing.contains(id)) ids.append(id);
    return deleteItems(ids);
}

bool Store::isDeleted(const QString& id, const std::optional<QString>& sourcePath, Date createdAt) const
{
    if (const auto it = deleted_.constFind(id); it != deleted_.constEnd() && createdAt <= *it) return true;
    if (!sourcePath) return false;
    const auto it = deletedPaths_.constFind(*sourcePath);
    return it != deletedPaths_.constEnd() && createdAt <= *it;
}

bool Store::hasIngested(const QString& path, Date modified) const
{
    if (const auto it = deletedPaths_.constFind(path); it != deletedPaths_.constEnd() && modified <= *it)
        return true;
    const auto answers = [&](const ShelfItem& item) {
        return item.kind != ShelfItemKind::artifact && item.createdAt >= modified;
    };
    for (const ShelfItem& item : itemsAtSourcePath(path))
        if (answers(item)) return true;
    if (const auto ids = hiddenIDsByPath_.constFind(path); ids != hiddenIDsByPath_.constEnd())
        for (const QString& id : *ids)
            if (const auto it = hiddenItems_.constFind(id);
                it != hiddenItems_.constEnd() && answers(it->item))
                return true;
    return false;
}

// ---- seen marks

void Store::markSeen(const QStringList& ids, Date at)
{
    bool changed = false;
    for (const QString& id : ids) {
        const auto it = items_.find(id);
        if (it == items_.end() || it->seenAt) continue;
        // The seen time takes part in no lookup table, so the item can change in place.
        it->seenAt = at;
        changed = true;
    }
    if (changed) markDirty(true);
}

// ---- retention

Store::TableCounts Store::tableCounts() const
{
    return {items_.size(),    hiddenItems_.size(), deleted_.size(),    deletedPaths_.size(),
            sessions_.size(), prompts_.size(),     titleChecks_.size()};
}

std::optional<ShelfItem> Store::pruned(const ShelfItem& item, Date olderThan, QList<ItemVersion>& dropped)
{
    if (!item.versions || item.versions->isEmpty()) return std::nullopt;
    QList<ItemVersion> kept;
    QList<ItemVersion> old;
    for (const ItemVersion& version : *item.versions)
        (version.createdAt < olderThan ? old : kept).append(version);
    if (old.isEmpty()) return std::nullopt;
    dropped.append(old);
    ShelfItem changed = item;
    if (kept.isEmpty())
        changed.versions.reset();
    else
        changed.versions = std::move(kept);
    return changed;
}

bool Store::pruneVersions(Date olderThan)
{
    QList<ItemVersion> dropped;
    for (const ShelfItem& item : items_.values())
        if (auto changed = pruned(item, olderThan, dropped)) put(*changed);
    for (const HiddenRecord& record : hiddenItems_.values())
        if (auto changed = pruned(record.item, olderThan, dropped))
            putHidden(HiddenRecord{std::move(*changed), record.hiddenAt});
    dropFiles(dropped);
    return !dropped.isEmpty();
}

QStringList Store::purge(Date olderThan)
{
    const TableCounts before = tableCounts();

    QStringList removed;
    for (const ShelfItem& item : items_.values())
        if (item.createdAt < olderThan) removed.append(item.id);
    for (const QString& id : std::as_const(removed))
        if (auto item = take(id)) removeFiles(*item);

    for (const HiddenRecord& record : hiddenItems_.values())
        if (record.hiddenAt < olderThan)
            if (auto taken = takeHidden(record.item.id)) removeFiles(taken->item);

    const bool droppedVersions = pruneVersions(olderThan);

    const auto recent = [&](const QString&, const Date& at) { return at >= olderThan; };
    keepOnly<Date>(deleted_, recent);
    keepOnly<Date>(deletedPaths_, recent);

    IdSet sessionsInUse;
    for (const ShelfItem& item : std::as_const(items_))
        sessionsInUse.insert(item.sessionID);
    keepOnly<Session>(sessions_, [&](const QString& id, const Session& session) {
        return sessionsInUse.contains(id) || session.lastActive >= olderThan;
    });
    keepOnly<Prompt>(prompts_, [&](const QString&, const Prompt& prompt) {
        return sessionsInUse.contains(prompt.sessionID) || prompt.at >= olderThan;
    });
    keepOnly<Date>(titleChecks_, [&](const QString& id, const Date&) { return sessions_.contains(id); });

    if (tableCounts() != before || droppedVersions) markDirty(true);

    const qsizetype offsetCount = offsets_.size();
    keepOnly<quint64>(offsets_, [](const QString& path, const quint64&) { return QFileInfo::exists(path); });
    if (offsets_.size() != offsetCount) markOffsetsDirty();

    return removed;
}

// ---- transcript reading state

void Store::setOffset(quint64 offset, const QString& path)
{
    if (const auto it = offsets_.constFind(path); it != offsets_.constEnd() && *it == offset) return;
    offsets_.insert(path, offset);
    markOffsetsDirty();
}

void Store::setTitleChecked(const QString& sessionID, Date modified)
{
    if (const auto it = titleChecks_.constFind(sessionID); it != titleChecks_.constEnd() && *it == modified)
        return;
    titleChecks_.insert(sessionID, modified);
    markDirty(false);
}

void Store::setRetry(const QString& path, bool retry)
{
    const bool changed = retry ? retry_.insert(path).second : retry_.erase(path) > 0;
    if (changed) markDirty(false);
}

}  // namespace vireko
