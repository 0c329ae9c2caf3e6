// The shelf's sections (one per session or watched folder) and their turns (one per prompt), built from a
// snapshot.
#pragma once

#include "core/model/Session.h"
#include "core/model/ShelfItem.h"
#include "core/store/Snapshot.h"

#include <QList>
#include <QString>
#include <optional>

namespace vireko {

struct Turn {
    // Begins the identifier of a turn whose items belong to no prompt.
    static const QString earlierPrefix;
    // Parts a watched folder's earlier turn from the subfolder its files lie in.
    static constexpr QChar subfolderSeparator = QChar(0x1F);

    QString id;
    std::optional<Prompt> prompt;
    QList<ShelfItem> items;  // newest first

    Turn() = default;
    Turn(QString id, std::optional<Prompt> prompt, QList<ShelfItem> items);

    bool operator==(const Turn&) const = default;

    // The prompt id; else "earlier:" and the session id, and for a file in a watched folder's subfolder
    // U+001F and that subfolder's path relative to the folder.
    static QString idFor(const ShelfItem& item);

    bool isEarlier() const;
    bool isFolderFiles() const;
    std::optional<QString> subfolder() const;
    // The text that names the turn in captions: the prompt's text; a watched folder's subfolder or "Files";
    // "Earlier" for items made without a prompt; "Prompt" for a prompt turn without text.
    QString caption() const;
};

struct SessionGroup {
    Session session;
    QList<Turn> turns;
    Date newest;

    SessionGroup() = default;
    SessionGroup(Session session, QList<Turn> turns, Date newest);

    bool operator==(const SessionGroup&) const = default;

    const QString& id() const { return session.id; }
    // Every turn's items, turn after turn.
    QList<ShelfItem> items() const;
};

// The session sidebar's texts: the session's name, else its folder label; and the detail line, the context,
// " · " and the time, or the time alone.
QString rowTitle(const Session& session);
QString rowDetailLine(const Session::RowDetail& detail);

struct ShelfGroups {
    // The sections in shelf order: latest activity first, each with its prompt turns (newest prompt
    // first) followed by its earlier turns. The hidden items are not read.
    static QList<SessionGroup> build(const Snapshot& snapshot);

    // Oldest first; equal times by capture number, then by id.
    static QList<ShelfItem> arrivalOrder(QList<ShelfItem> items);

    // The number after the last "#" of a capture identifier; 0 when there is none.
    static qint64 captureNumber(const std::optional<QString>& captureID);
};

}  // namespace vireko
