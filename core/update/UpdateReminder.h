// The update that waits to be installed, as the tray menu reminds of it.
#pragma once

#include "core/update/UpdateFeed.h"

#include <QString>
#include <optional>

namespace vireko {

struct UpdateReminder {
    QString version;  // the feed's marketing version
    qint64 build = 0;

    bool operator==(const UpdateReminder&) const = default;

    // A reminder only for an offered build.
    static std::optional<UpdateReminder> after(UpdateFeed::Offer offer, const UpdateFeed& feed);
    // The stored reminder, unless it is empty, already installed or skipped.
    static std::optional<UpdateReminder> restore(const std::optional<QString>& version,
                                                 std::optional<qint64> build, qint64 currentBuild,
                                                 std::optional<qint64> skippedBuild);
};

}  // namespace vireko
