#include "core/shelf/ShelfState.h"

#include "core/engine/FolderIdentity.h"
#include "core/shelf/ShelfGroups.h"
#include "core/shelf/ShelfText.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vireko {

namespace {

template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

QString deletedMessage(qsizetype count)
{
    if (count == 1) return u"Deleted 1 item"_s;
    return u"Deleted %1 items"_s.arg(count);
}

IdSet idsOf(const QList<ShelfItem>& items)
{
    IdSet ids;
    for (const ShelfItem& item : items)
        ids.insert(item.id);
    return ids;
}

}  // namespace

IdSet PendingUndo::excluded() const
{
    return std::visit(Overloaded{[](const Hide& hide) { return IdSet{hide.item.id}; },
                                 [](const Delete& remove) { return remove.ids; },
                                 [](const DeleteAll& removeAll) { return removeAll.ids; }},
                      command);
}

QString PendingUndo::message() const
{
    return std::visit(
        Overloaded{[](const Hide& hide) { return u"Hidden \u201C"_s + hide.item.title + u"\u201D"_s; },
                   [](const Delete& remove) { return deletedMessage(remove.ids.size()); },
                   [](const DeleteAll& removeAll) { return deletedMessage(removeAll.ids.size()); }},
        command);
}

IdSet ShelfState::excludedIDs() const
{
    IdSet excluded = committed_;
    if (pending_) excluded.merge(pending_->excluded());
    return excluded;
}

QList<ShelfItem> ShelfState::apply(const Snapshot& snapshot)
{
    snapshot_ = snapshot;
    IdSet present = idsOf(snapshot_.items);
    present.merge(idsOf(snapshot_.hidden));
    std::erase_if(committed_, [&](const QString& id) { return !present.contains(id); });

    const IdSet excluded = excludedIDs();
    QSet<QString> arrived;
    for (const ShelfItem& item : std::as_const(snapshot_.items)) {
        const std::optional<QString> key = FolderIdentity::folderKey(item);
        if (item.isUnread() && !excluded.contains(item.id)) {
            const auto seen = known_.constFind(item.id);
            const bool moved = seen != known_.constEnd() && seen->has_value() && key && *key != **seen;
            if (seen == known_.constEnd() || moved) arrived.insert(item.id);
        }
    }
    // Recorded after the search, so that an id listed twice in one snapshot is judged by the earlier state.
    for (const ShelfItem& item : std::as_const(snapshot_.items))
        known_.insert(item.id, FolderIdentity::folderKey(item));

    if (!hasSnapshot_) {
        hasSnapshot_ = true;
        return {};
    }
    if (arrived.isEmpty()) return {};
    QList<ShelfItem> items;
    for (const ShelfItem& item : std::as_const(snapshot_.items))
        if (arrived.contains(item.id)) items.append(item);
    return ShelfGroups::arrivalOrder(std::move(items));
}

Snapshot ShelfState::visible() const
{
    const IdSet excluded = excludedIDs();
    if (excluded.empty()) return snapshot_;
    const IdSet held = pending_ ? pending_->excluded() : IdSet();
    Snapshot shown;
    shown.sessions = snapshot_.sessions;
    shown.prompts = snapshot_.prompts;
    for (const ShelfItem& item : snapshot_.items)
        if (!excluded.contains(item.id)) shown.items.append(item);
    for (const ShelfItem& item : snapshot_.hidden)
        if (!held.contains(item.id)) shown.hidden.append(item);
    return shown;
}

std::optional<EngineCommand> ShelfState::commit()
{
    if (!pending_) return std::nullopt;
    const PendingUndo held = std::move(*pending_);
    pending_.reset();
    const IdSet ids = held.excluded();
    committed_.insert(ids.begin(), ids.end());
    return std::visit(
        Overloaded{[](const PendingUndo::Hide& hide) -> EngineCommand {
                       return EngineCommand::Hide{{hide.item.id}};
                   },
                   [](const PendingUndo::Delete& remove) -> EngineCommand {
                       return EngineCommand::Delete{QStringList(remove.ids.begin(), remove.ids.end())};
                   },
                   [&](const PendingUndo::DeleteAll&) -> EngineCommand {
                       IdSet sparing = idsOf(snapshot_.items);
                       sparing.merge(idsOf(snapshot_.hidden));
                       std::erase_if(sparing, [&](const QString& id) { return ids.contains(id); });
                       return EngineCommand::DeleteAll{sparing};
                   }},
        held.command);
}

std::optional<EngineCommand> ShelfState::hold(PendingUndo command)
{
    std::optional<EngineCommand> sent = commit();
    pending_ = std::move(command);
    return sent;
}

void ShelfState::unhide(const QStringList& ids)
{
    for (const QString& id : ids)
        committed_.erase(id);
}

}  // namespace vireko
