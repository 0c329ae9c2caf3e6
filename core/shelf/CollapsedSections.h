// The folded sections of the shelf, and what the keyboard may still select around them.
#pragma once

#include "core/display/ShelfLayoutKind.h"
#include "core/model/IdSet.h"
#include "core/shelf/ShelfGroups.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace vireko {

// Holds session ids (folded in the arrangements showing every session) and turn ids (folded in those
// showing one chosen session); each arrangement consults only its own kind.
struct CollapsedSections {
    struct Selection {
        QList<QStringList> sections;
        int columns = 0;
        bool operator==(const Selection&) const = default;
    };

    IdSet ids;

    bool operator==(const CollapsedSections&) const = default;

    bool contains(const QString& id) const { return ids.contains(id); }
    void toggle(const QString& id);
    // Forgets folds whose sections are gone.
    void prune(const IdSet& keeping)
    {
        std::erase_if(ids, [&](const QString& id) { return !keeping.contains(id); });
    }

    // One section per unfolded turn of the session, with its item ids.
    QList<QStringList> selectable(const SessionGroup& group) const;
    // The item ids of every unfolded session, in one strip.
    QStringList selectableStrip(const QList<SessionGroup>& groups) const;
    // What the arrow keys move through in `kind`; `selected` is the session chosen in the one-session
    // arrangements (nullptr when none).
    Selection selection(ShelfLayoutKind kind, const QList<SessionGroup>& groups,
                        const SessionGroup* selected) const;
    // Whether `itemID` is among the ids selection() would give.
    bool canSelect(const QString& itemID, ShelfLayoutKind kind, const QList<SessionGroup>& groups,
                   const SessionGroup* selected) const;

private:
    static bool showsOneSession(ShelfLayoutKind kind);
};

}  // namespace vireko
