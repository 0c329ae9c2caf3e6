// Building the shelf's snapshot from the tables, cached per revision and limit.
//
// Every order here breaks ties by id, so that records with equal times keep their places from one
// publish to the next instead of following the tables' internal order.
#include "core/store/Store.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <iterator>
#include <vector>

namespace vireko {

namespace {

// A total order on dates (also for values that are not finite), earlier first.
std::strong_ordering compareDates(Date a, Date b)
{
    return std::strong_order(a.seconds, b.seconds);
}

bool olderPromptFirst(const Prompt& a, const Prompt& b)
{
    const auto order = compareDates(a.at, b.at);
    return order != 0 ? order < 0 : a.id < b.id;
}

// The latest prompt of the group (oldest first) made at or before `at`.
std::optional<QString> promptAtOrBefore(const std::vector<const Prompt*>& group, Date at)
{
    // The last prompt at or before `at` in time order: found by halving, as a long session holds many.
    // The group holds no prompt without a comparable time, and an item without one matches none.
    if (std::isnan(at.seconds)) return std::nullopt;
    const auto after = std::upper_bound(group.begin(), group.end(), at,
                                        [](Date t, const Prompt* prompt) { return t < prompt->at; });
    if (after == group.begin()) return std::nullopt;
    return (*std::prev(after))->id;
}

}  // namespace

bool Store::NewerFirst::operator()(const AgeKey& a, const AgeKey& b) const
{
    const auto order = compareDates(a.createdAt, b.createdAt);
    return order != 0 ? order > 0 : a.id < b.id;
}

Snapshot Store::snapshot(qint64 limit)
{
    if (cachedSnapshot_ && cachedSnapshot_->revision == revision_ && cachedSnapshot_->limit == limit)
        return cachedSnapshot_->snapshot;
    ++snapshotBuilds_;

    // The newest `limit` items are read off the order kept beside the table, and only they are copied, so
    // the cost follows the shown limit rather than the store's size.
    const auto kept = qsizetype(std::min<qint64>(qint64(byAge_.size()), std::max<qint64>(limit, 0)));
    QList<ShelfItem> items;
    items.reserve(kept);
    for (auto key = byAge_.begin(); key != byAge_.end() && items.size() < kept; ++key)
        if (const auto it = items_.constFind(key->id); it != items_.constEnd()) items.append(*it);

    // Only the sessions of the kept items need their prompts in time order.
    QHash<QString, std::vector<const Prompt*>> promptsBySession;
    for (const ShelfItem& item : std::as_const(items))
        if (!promptsBySession.contains(item.sessionID)) promptsBySession.insert(item.sessionID, {});
    for (const Prompt& prompt : std::as_const(prompts_))
        if (auto group = promptsBySession.find(prompt.sessionID);
            group != promptsBySession.end() && !std::isnan(prompt.at.seconds))
            group->push_back(&prompt);
    for (std::vector<const Prompt*>& group : promptsBySession)
        std::sort(group.begin(), group.end(),
                  [](const Prompt* a, const Prompt* b) { return olderPromptFirst(*a, *b); });

    IdSet referenced;
    for (ShelfItem& item : items) {
        const auto group = promptsBySession.constFind(item.sessionID);
        if (group != promptsBySession.constEnd() && !group->empty()) {
            if (!item.promptID) item.promptID = promptAtOrBefore(*group, item.createdAt);
            if (item.versions)
                for (ItemVersion& version : *item.versions)
                    if (!version.promptID) version.promptID = promptAtOrBefore(*group, version.createdAt);
        }
        if (item.promptID) referenced.insert(*item.promptID);
        if (item.versions)
            for (const ItemVersion& version : *item.versions)
                if (version.promptID) referenced.insert(*version.promptID);
    }

    Snapshot snapshot;
    snapshot.items = std::move(items);
    snapshot.sessions = sessions_.values();
    std::sort(snapshot.sessions.begin(), snapshot.sessions.end(), [](const Session& a, const Session& b) {
        const auto order = compareDates(a.lastActive, b.lastActive);
        return order != 0 ? order > 0 : a.id < b.id;
    });
    for (const QString& id : referenced)
        if (const auto it = prompts_.constFind(id); it != prompts_.constEnd()) snapshot.prompts.append(*it);
    std::sort(snapshot.prompts.begin(), snapshot.prompts.end(), olderPromptFirst);
    QList<HiddenRecord> hidden = hiddenItems_.values();
    std::sort(hidden.begin(), hidden.end(), [](const HiddenRecord& a, const HiddenRecord& b) {
        const auto order = compareDates(a.hiddenAt, b.hiddenAt);
        return order != 0 ? order > 0 : a.item.id < b.item.id;
    });
    for (const HiddenRecord& record : std::as_const(hidden))
        snapshot.hidden.append(record.item);

    cachedSnapshot_ = CachedSnapshot{revision_, limit, snapshot};
    return snapshot;
}

}  // namespace vireko
