// Which items the views report as visible on each display's shelf, so that visible new items can be marked
// seen: counted item views plus the identifiers each scrolling region lists.
#pragma once

#include "core/model/IdSet.h"

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <set>

namespace vireko {

class DisplayVisibility {
public:
    using Ids = IdSet;

    // One more view of the item is on screen.
    void appear(const QString& id, std::uint32_t display);
    // One view fewer; an item without a count is ignored.
    void disappear(const QString& id, std::uint32_t display);
    // True only on a real change, so the caller re-evaluates seen marks only then.
    bool setRegion(const QString& region, const Ids& ids, std::uint32_t display);
    Ids visible(std::optional<std::uint32_t> display) const;
    // Drops every display not in the set.
    void keep(const std::set<std::uint32_t>& displays);
    void clear(std::uint32_t display);

    bool operator==(const DisplayVisibility&) const = default;

private:
    std::map<std::uint32_t, std::map<QString, int>> appeared_;
    std::map<std::uint32_t, std::map<QString, Ids>> regions_;
};

}  // namespace vireko
