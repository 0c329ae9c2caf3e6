// Staging a downloaded update: check the archive, unpack it, and check who signed the copy inside.
#pragma once

#include "core/update/UpdateFailure.h"
#include "core/update/UpdateFeed.h"

#include <QByteArray>
#include <QString>
#include <variant>

namespace vireko::UpdateStage {

// workDir + "staging-" + the build.
QString stagingFolder(const QString& workDir, qint64 build);

// The path of the unpacked install folder, or why it cannot be installed. Nothing is written unless the
// archive matches the feed's digest and signature. The copy must be validly signed by the running copy's
// team and carry exactly the version and build the feed offered: only the archive is signed, so a feed could
// otherwise pass off an older signed archive as a newer build.
std::variant<QString, UpdateFailure> stage(const QString& workDir, const QByteArray& zip,
                                           const UpdateFeed& feed, const QByteArray& publicKey,
                                           const QString& runningFolder);

// The version and build an install folder's information dictionary names; nothing when either is missing.
struct BundleVersion {
    QString version;
    qint64 build = 0;
    bool operator==(const BundleVersion&) const = default;
};
std::optional<BundleVersion> bundleVersion(const QString& folder);

}  // namespace vireko::UpdateStage
