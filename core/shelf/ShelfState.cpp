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

QSet<QString> idsOf(const QList<ShelfItem>& items)
{
    QSet<QString> ids;
    ids.reserve(items.size());
    for (const ShelfItem& item : items)
        ids.insert(item.id);
    return ids;
}

}  // namespace

QSet<QString> PendingUndo::excluded() const
{
    return std::visit(Overloaded{[](const Hide& hide) { return QSet<QString>{hide.item.id}; },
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

QSet<QString> ShelfState::excludedIDs() const
{
    QSet<QString> excluded = committed_;
    if (pending_) excluded.unite(pending_->excluded());
    return excluded;
}

QList<ShelfItem> ShelfState::apply(const Snapshot& snapshot)
{
    snapshot_ = snapshot;
    QSet<QString> present = idsOf(snapshot_.items);
    present.unite(idsOf(snapshot_.hidden));
    committed_.intersect(present);

    const QSet<QString> excluded = excludedIDs();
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
    const QSet<QString> excluded = excludedIDs();
    if (excluded.isEmpty()) return snapshot_;
    const QSet<QString> held = pending_ ? pending_->excluded() : QSet<QString>();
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
    const QSet<QString> ids = held.excluded();
    committed_.unite(ids);
    return std::visit(Overloaded{[](const PendingUndo::Hide& hide) -> EngineCommand {
                                     return EngineCommand::Hide{{hide.item.id}};
                                 },
                                 [](const PendingUndo::Delete& remove) -> EngineCommand {
                                     QStringList list(remove.ids.begin(), remove.ids.end());
                                     std::sort(list.begin(), list.end(), shelf::codePointLess);
                                     return EngineCommand::Delete{list};
                                 },
                                 [&](const PendingUndo::DeleteAll&) -> EngineCommand {
                                     QSet<QString> sparing = idsOf(snapshot_.items);
                                     sparing.unite(idsOf(snapshot_.hidden));
                                     sparing.subtract(ids);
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
        committed_.remove(id);
}

}  // namespace vireko
