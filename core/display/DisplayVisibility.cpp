#include "core/display/DisplayVisibility.h"

namespace vireko {

namespace {

template <typename Map>
void keepOnly(Map& map, const std::set<std::uint32_t>& displays)
{
    std::erase_if(map, [&](const auto& entry) { return !displays.contains(entry.first); });
}

}  // namespace

void DisplayVisibility::appear(const QString& id, std::uint32_t display)
{
    ++appeared_[display][id];
}

void DisplayVisibility::disappear(const QString& id, std::uint32_t display)
{
    const auto perDisplay = appeared_.find(display);
    if (perDisplay == appeared_.end()) return;
    auto& counts = perDisplay->second;
    const auto count = counts.find(id);
    if (count == counts.end()) return;
    // The display's entry stays, empty, when its last item goes.
    if (count->second <= 1) {
        counts.erase(count);
    } else {
        --count->second;
    }
}

bool DisplayVisibility::setRegion(const QString& region, const Ids& ids, std::uint32_t display)
{
    auto& perDisplay = regions_[display];
    const auto existing = perDisplay.find(region);
    if (existing != perDisplay.end() && existing->second == ids) return false;
    perDisplay[region] = ids;
    return true;
}

DisplayVisibility::Ids DisplayVisibility::visible(std::optional<std::uint32_t> display) const
{
    Ids ids;
    if (!display) return ids;
    if (const auto counts = appeared_.find(*display); counts != appeared_.end()) {
        for (const auto& entry : counts->second)
            ids.insert(entry.first);
    }
    if (const auto regions = regions_.find(*display); regions != regions_.end()) {
        for (const auto& entry : regions->second)
            ids.insert(entry.second.begin(), entry.second.end());
    }
    return ids;
}

void DisplayVisibility::keep(const std::set<std::uint32_t>& displays)
{
    keepOnly(appeared_, displays);
    keepOnly(regions_, displays);
}

void DisplayVisibility::clear(std::uint32_t display)
{
    appeared_.erase(display);
    regions_.erase(display);
}

}  // namespace vireko
