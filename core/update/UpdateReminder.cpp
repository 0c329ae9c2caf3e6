#include "core/update/UpdateReminder.h"

namespace vireko {

std::optional<UpdateReminder> UpdateReminder::after(UpdateFeed::Offer offer, const UpdateFeed& feed)
{
    if (offer != UpdateFeed::Offer::available) return std::nullopt;
    return UpdateReminder{feed.version, feed.build};
}

std::optional<UpdateReminder> UpdateReminder::restore(const std::optional<QString>& version,
                                                      std::optional<qint64> build, qint64 currentBuild,
                                                      std::optional<qint64> skippedBuild)
{
    if (!version || version->isEmpty() || !build) return std::nullopt;
    if (currentBuild >= *build) return std::nullopt;
    if (skippedBuild && *skippedBuild >= *build) return std::nullopt;
    return UpdateReminder{*version, *build};
}

}  // namespace vireko
