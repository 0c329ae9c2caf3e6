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

    static const Snapshot& empty()
    {
        static const Snapshot snapshot;
        return snapshot;
    }
};

}  // namespace vireko
