// What the shelf shows, taken from the store at one moment.
#pragma once

#include "core/model/Session.h"
#include "core/model/ShelfItem.h"

#include <QList>

namespace vireko {

struct Snapshot {
    QList<ShelfItem> items;   // newest first, at most the limit
    QList<Session> sessions;  // most recently active first
    QList<Prompt> prompts;    // those the items and their versions refer to, oldest first
    QList<ShelfItem> hidden;  // most recently hidden first
    // Items found but not stored yet for want of room on the store's disk; taken once room returns.
    qint64 notStored = 0;

    static const Snapshot& empty()
    {
        static const Snapshot snapshot;
        return snapshot;
    }
};

}  // namespace vireko
