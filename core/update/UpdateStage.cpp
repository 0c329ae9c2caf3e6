#include "core/update/UpdateStage.h"

#include "core/model/AtomicFile.h"
#include "core/model/Feedback.h"
#include "core/model/InfoDictionary.h"
#include "core/update/InstallFolder.h"
#include "core/update/ReleaseIdentity.h"
#include "core/update/UpdateArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace vireko::UpdateStage {

QString stagingFolder(const QString& workDir, qint64 build)
{
    return workDir + u"/staging-"_s + QString::number(build);
}

std::optional<BundleVersion> bundleVersion(const QString& folder)
{
    const InfoDictionary info = InfoDictionary::read(folder + u'/' + InfoDictionary::fileName);
    const auto version = info.string(InfoDictionary::shortVersionKey);
    const qint64 build = Feedback::build(info);
    if (!version || build == 0) return std::nullopt;
    return BundleVersion{*version, build};
}

std::variant<QString, UpdateFailure> stage(const QString& workDir, const QByteArray& zip,
                                           const UpdateFeed& feed, const QByteArray& publicKey,
                                           const QString& runningFolder)
{
    using Kind = UpdateFailure::Kind;
    if (!feed.verify(zip, publicKey)) return UpdateFailure::of(Kind::verification);

    const QString staging = stagingFolder(workDir, feed.build);
    QDir(staging).removeRecursively();
    QDir().mkpath(staging);
    const QString archivePath = staging + u"/Vireko.zip"_s;
    if (!writeAtomically(archivePath, zip, nullptr, 0600)) return UpdateFailure::of(Kind::unpack);
    const bool unpacked = UpdateArchive::unpack(archivePath, staging);
    QFile::remove(archivePath);
    if (!unpacked) return UpdateFailure::of(Kind::unpack);

    // Exactly one entry, a real folder holding the information dictionary.
    const QStringList entries =
        QDir(staging).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (entries.size() != 1) return UpdateFailure::of(Kind::unpack);
    const QString app = staging + u'/' + entries.first();
    const QFileInfo appInfo(app);
    const QFileInfo bundle(app + u'/' + InfoDictionary::fileName);
    if (appInfo.isSymLink() || !appInfo.isDir() || bundle.isSymLink() || !bundle.isFile())
        return UpdateFailure::of(Kind::unpack);

    const BundleIdentity running = InstallFolder::identity(runningFolder, false);
    const BundleIdentity candidate = InstallFolder::identity(app, true);
    switch (ReleaseIdentity::verdict(running, candidate)) {
        case ReleaseIdentity::Verdict::notSigned:
            return UpdateFailure::of(Kind::notSigned);
        case ReleaseIdentity::Verdict::differentTeam:
            return UpdateFailure::of(Kind::differentTeam);
        case ReleaseIdentity::Verdict::accept:
            break;
    }
    if (bundleVersion(app) != BundleVersion{feed.version, feed.build})
        return UpdateFailure::of(Kind::verification);
    return app;
}

}  // namespace vireko::UpdateStage
