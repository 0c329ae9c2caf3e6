// When each agent session was last seen active, so that things arriving without a session find a home.
#pragma once

#include "core/model/Date.h"

#include <QString>
#include <map>
#include <optional>

namespace vireko {

class ActivityTracker {
public:
    // Moves a session's time forward; the unsorted group and watched folders are never recorded.
    void touch(const QString& sessionID, Date at);

    // The session with the latest time; among equal times the smallest identifier.
    std::optional<QString> mostRecent() const;
    // The most recent session when its time lies within `window` seconds before `now` (or after it).
    std::optional<QString> activeSession(Date now, double window = 60.0) const;

    const std::map<QString, Date>& lastActive() const { return lastActive_; }

private:
    std::optional<std::pair<QString, Date>> latest() const;

    // Ordered by identifier, so that the tie-break between equal times does not depend on hashing.
    std::map<QString, Date> lastActive_;
};

}  // namespace vireko
