// Building the shelf's snapshot from the tables, cached per revision and limit.
//
// Every order here breaks ties by id, so that records with equal times keep their places from one
// publish to the next instead of following the tables' internal order.
#include "core/store/Store.h"

#include <algorithm>
#include <compare>

namespace vireko {

namespace {

// A total order on dates (also for values that are not finite), earlier first.
std::strong_ordering compareDates(Date a, Date b)
{
    return std::strong_order(a.seconds, b.seconds);
}

bool newerItemFirst(const ShelfItem& a, const ShelfItem& b)
{
    const auto order = compareDates(a.createdAt, b.createdAt);
    return order != 0 ? order > 0 : a.id < b.id;
}

bool olderPromptFirst(const Prompt& a, const Prompt& b)
{
    const auto order = compareDates(a.at, b.at);
    return order != 0 ? order < 0 : a.id < b.id;
}

// The latest prompt of the group (oldest first) made at or before `at`.
std::optional<QString> promptAtOrBefore(const QList<Prompt>& group, Date at)
{
    for (auto it = group.rbegin(); it != group.rend(); ++it)
        if (it->at <= at) return it->id;
    return std::nullopt;
}

}  // namespace

Snapshot Store::snapshot(qint64 limit)
{
    if (cachedSnapshot_ && cachedSnapshot_->revision == revision_ && cachedSnapshot_->limit == limit)
        return cachedSnapshot_->snapshot;
    ++snapshotBuilds_;

    QList<ShelfItem> items = items_.values();
    std::sort(items.begin(), items.end(), newerItemFirst);
    if (items.size() > limit) items.resize(std::max<qint64>(limit, 0));

    QHash<QString, QList<Prompt>> promptsBySession;
    for (const Prompt& prompt : std::as_const(prompts_))
        promptsBySession[prompt.sessionID].append(prompt);
    for (QList<Prompt>& group : promptsBySession)
        std::sort(group.begin(), group.end(), olderPromptFirst);

    IdSet referenced;
    for (ShelfItem& item : items) {
        const auto group = promptsBySession.constFind(item.sessionID);
        if (group != promptsBySession.constEnd()) {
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
