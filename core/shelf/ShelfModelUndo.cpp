// The shelf model's hide, delete and undo: one command held for the undo window, sent when it runs out.
#include "core/shelf/ShelfModel.h"

#include "core/motion/Motion.h"

namespace vireko {

void ShelfModel::hide(const ShelfItem& item)
{
    perform(PendingUndo::Hide{item});
}

void ShelfModel::deleteItems(const QList<ShelfItem>& items)
{
    if (items.isEmpty()) return;
    rememberOriginals(items);
    IdSet ids;
    for (const ShelfItem& item : items)
        ids.insert(item.id);
    perform(PendingUndo::Delete{ids});
}

void ShelfModel::deleteAll()
{
    IdSet ids;
    for (const ShelfItem& item : visibleSnapshot_.items)
        ids.insert(item.id);
    for (const ShelfItem& item : visibleSnapshot_.hidden)
        ids.insert(item.id);
    if (ids.empty()) return;
    rememberOriginals(visibleSnapshot_.items + visibleSnapshot_.hidden);
    perform(PendingUndo::DeleteAll{ids});
}

void ShelfModel::rememberOriginals(const QList<ShelfItem>& items)
{
    // Recorded whatever the setting says: it is read only when the delete is sent.
    for (const ShelfItem& item : items)
        if (item.sourcePath) originalPaths_.insert(item.id, *item.sourcePath);
}

void ShelfModel::perform(PendingUndo command)
{
    cancel(undoTimer_);
    std::optional<EngineCommand> earlier;
    animate(Motion::foldSpring2(), [&] {
        earlier = state_.hold(std::move(command));
        refreshVisible();
        assign(pendingUndo_, state_.pending(), Field::pendingUndo);
        rebuildGroups();
    });
    if (earlier) send(*earlier);
    undoClock_.emplace(Motion::undoWindow * scale_, ports_.clock->now(), true);
    toastHoverChanged();
}

void ShelfModel::send(const EngineCommand& command)
{
    if (const auto* hide = std::get_if<EngineCommand::Hide>(&command.command)) {
        engine_->hide(hide->ids);
    } else if (const auto* remove = std::get_if<EngineCommand::Delete>(&command.command)) {
        trashOriginals(IdSet(remove->ids.begin(), remove->ids.end()));
        engine_->deleteItems(remove->ids);
    } else if (const auto* all = std::get_if<EngineCommand::DeleteAll>(&command.command)) {
        IdSet ids;
        for (auto it = originalPaths_.cbegin(); it != originalPaths_.cend(); ++it)
            if (!all->sparing.contains(it.key())) ids.insert(it.key());
        trashOriginals(ids);
        originalPaths_.clear();
        engine_->deleteAll(IdSet(all->sparing.begin(), all->sparing.end()));
    }
}

void ShelfModel::trashOriginals(const IdSet& ids)
{
    IdSet paths;  // one move per path, in a stable order
    for (const QString& id : ids)
        if (const auto it = originalPaths_.constFind(id); it != originalPaths_.constEnd()) {
            paths.insert(*it);
            originalPaths_.erase(it);
        }
    if (paths.empty() || !ports_.settings->prefs().deleteOriginals) return;
    ports_.workspace->trash(QStringList(paths.begin(), paths.end()));
}

void ShelfModel::commitPending()
{
    cancel(undoTimer_);
    undoClock_.reset();
    const std::optional<EngineCommand> command = state_.commit();
    refreshVisible();
    if (!command) return;
    assign(pendingUndo_, std::optional<PendingUndo>(), Field::pendingUndo);
    send(*command);
    rebuildGroups();
}

void ShelfModel::toastHoverChanged()
{
    if (!undoClock_) return;
    const double now = ports_.clock->now();
    // The window counts only while a drawer is open and the pointer is off the toast.
    const bool paused = toastHovered_ || !openScreen_;
    undoClock_->setPaused(paused, now);
    cancel(undoTimer_);
    if (paused) return;
    undoTimer_ = later(undoClock_->remaining(now), [this] {
        undoTimer_ = 0;
        animate(Motion::foldSpring2(), [this] { commitPending(); });
    });
}

void ShelfModel::setToastHovered(bool hovered)
{
    if (hovered == toastHovered_) return;
    toastHovered_ = hovered;
    toastHoverChanged();
}

void ShelfModel::undoLast()
{
    originalPaths_.clear();
    cancel(undoTimer_);
    undoClock_.reset();
    animate(Motion::foldSpring2(), [this] {
        state_.undo();
        refreshVisible();
        assign(pendingUndo_, std::optional<PendingUndo>(), Field::pendingUndo);
        rebuildGroups();
    });
}

void ShelfModel::unhide(const QList<ShelfItem>& items)
{
    QStringList ids;
    for (const ShelfItem& item : items)
        ids.append(item.id);
    state_.unhide(ids);
    refreshVisible();
    engine_->unhide(ids);
}

std::optional<double> ShelfModel::undoRemaining() const
{
    if (!undoClock_) return std::nullopt;
    return undoClock_->remaining(ports_.clock->now());
}

}  // namespace vireko
