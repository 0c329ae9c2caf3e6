#include "core/shelf/SeenClock.h"

#include "core/shelf/ShelfText.h"

#include <algorithm>

namespace vireko {

IdSet SeenClock::update(const IdSet& visible, double now)
{
    since_.removeIf([&](QHash<QString, double>::iterator entry) { return !visible.contains(entry.key()); });
    for (const QString& id : visible)
        if (!since_.contains(id) && !reported_.contains(id)) since_.insert(id, now);

    IdSet due;
    for (auto it = since_.cbegin(); it != since_.cend(); ++it)
        if (now >= it.value() + delay_ - tolerance) due.insert(it.key());
    for (const QString& id : due) {
        since_.remove(id);
        reported_.insert(id);
    }
    return due;
}

std::optional<double> SeenClock::deadline() const
{
    if (since_.isEmpty()) return std::nullopt;
    return *std::min_element(since_.cbegin(), since_.cend()) + delay_;
}

void SeenClock::reset()
{
    since_.clear();
    reported_.clear();
}

}  // namespace vireko
