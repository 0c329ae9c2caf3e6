// The shelf's view of the engine's latest snapshot: arrivals, and the hide or delete held for the undo
// window.
#pragma once

#include "core/model/IdSet.h"
#include "core/model/ShelfItem.h"
#include "core/store/Snapshot.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace vireko {

// A hide or delete the user gave that is still held back for the undo window.
struct PendingUndo {
    struct Hide {
        ShelfItem item;
        bool operator==(const Hide&) const = default;
    };
    struct Delete {
        IdSet ids;
        bool operator==(const Delete&) const = default;
    };
    // Every item shown when the user chose Delete All Items, hidden ones included.
    struct DeleteAll {
        IdSet ids;
        bool operator==(const DeleteAll&) const = default;
    };

    std::variant<Hide, Delete, DeleteAll> command;

    PendingUndo(Hide hide) : command(std::move(hide)) {}
    PendingUndo(Delete remove) : command(std::move(remove)) {}
    PendingUndo(DeleteAll removeAll) : command(std::move(removeAll)) {}

    bool operator==(const PendingUndo&) const = default;

    // The ids the command concerns.
    IdSet excluded() const;
    // The undo toast's text.
    QString message() const;
};

// What the shelf model calls on the engine once a held command is committed.
struct EngineCommand {
    struct Hide {
        QStringList ids;
        bool operator==(const Hide&) const = default;
    };
    struct Delete {
        QStringList ids;
        bool operator==(const Delete&) const = default;
    };
    // Deletes every stored item and hidden record outside `sparing`.
    struct DeleteAll {
        IdSet sparing;
        bool operator==(const DeleteAll&) const = default;
    };

    std::variant<Hide, Delete, DeleteAll> command;

    EngineCommand(Hide hide) : command(std::move(hide)) {}
    EngineCommand(Delete remove) : command(std::move(remove)) {}
    EngineCommand(DeleteAll removeAll) : command(std::move(removeAll)) {}

    bool operator==(const EngineCommand&) const = default;
};

class ShelfState {
public:
    ShelfState() = default;

    // The last snapshot received, as received.
    const Snapshot& snapshot() const { return snapshot_; }
    const std::optional<PendingUndo>& pending() const { return pending_; }

    // Takes a new snapshot and returns the items that newly arrived with it, in arrival order. The first
    // snapshot after construction or restart() reports none.
    QList<ShelfItem> apply(const Snapshot& snapshot);
    // The next snapshot comes from a new engine and reports no arrivals.
    void restart() { hasSnapshot_ = false; }

    // The snapshot without the items of the held command and of sent commands the engine still lists.
    Snapshot visible() const;

    // Commits what was held (returning it to be sent at once) and holds the new command.
    std::optional<EngineCommand> hold(PendingUndo command);
    // The held command as it goes to the engine; nothing when nothing is held.
    std::optional<EngineCommand> commit();
    // Drops the held command; nothing is sent.
    void undo() { pending_.reset(); }
    // Lets items whose hide was sent show again once the engine lists them among its items.
    void unhide(const QStringList& ids);

private:
    IdSet excludedIDs() const;

    Snapshot snapshot_;
    std::optional<PendingUndo> pending_;
    QHash<QString, std::optional<QString>> known_;  // item id to its folder key when last seen
    bool hasSnapshot_ = false;
    IdSet committed_;
};

}  // namespace vireko
