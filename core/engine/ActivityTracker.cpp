#include "core/engine/ActivityTracker.h"

#include "core/engine/FileSystem.h"
#include "core/model/Session.h"

namespace vireko {

void ActivityTracker::touch(const QString& sessionID, Date at)
{
    if (sessionID == Session::unsortedID() || Session::isFolderID(sessionID)) return;
    const auto it = lastActive_.find(sessionID);
    const Date recorded = it == lastActive_.end() ? fs::distantPast : it->second;
    if (at > recorded) lastActive_.insert_or_assign(sessionID, at);
}

std::optional<std::pair<QString, Date>> ActivityTracker::latest() const
{
    std::optional<std::pair<QString, Date>> best;
    for (const auto& [id, at] : lastActive_)
        if (!best || at > best->second) best.emplace(id, at);
    return best;
}

std::optional<QString> ActivityTracker::mostRecent() const
{
    if (auto best = latest()) return best->first;
    return std::nullopt;
}

std::optional<QString> ActivityTracker::activeSession(Date now, double window) const
{
    const auto best = latest();
    if (!best || now - best->second > window) return std::nullopt;
    return best->first;
}

}  // namespace vireko
