#include "core/engine/EngineConfig.h"

#include "core/engine/ItemFilter.h"
#include "core/model/Preferences.h"

#include <pwd.h>
#include <QFile>

using namespace Qt::StringLiterals;

namespace vireko {

namespace {

constexpr ClosedRange<qint64> versionsVariableRange{0, 9};

// "~" and "~/…" name the user's home, "~name/…" that user's home; anything else stays as it is.
QString expandTilde(const QString& path)
{
    if (!path.startsWith(u'~')) return path;
    const qsizetype slash = path.indexOf(u'/');
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    const QString rest = slash < 0 ? QString() : path.mid(slash);
    if (user.isEmpty()) return VirekoPaths::homeDirectory() + rest;
    passwd entry;
    passwd* found = nullptr;
    char buffer[4096];
    if (::getpwnam_r(QFile::encodeName(user).constData(), &entry, buffer, sizeof buffer, &found) != 0 ||
        !found || !found->pw_dir)
        return path;
    return QFile::decodeName(found->pw_dir) + rest;
}

}  // namespace

EngineConfig::EngineConfig(VirekoPaths paths, qint64 retentionDays, QStringList ignoreGlobs, qint64 maxItems)
    : paths(std::move(paths)),
      retentionDays(retentionDays),
      ignoreGlobs(std::move(ignoreGlobs)),
      maxItems(maxItems)
{
}

EngineConfig EngineConfig::make(const Preferences& prefs, const Env::Environment& env)
{
    VirekoPaths paths = VirekoPaths::resolve(env, prefs.claudeHome, prefs.scratchRoot);
    const qint64 retentionDays =
        Env::integer(u"VIREKO_RETENTION_DAYS"_s, prefs.retentionDays, Preferences::retentionRange, env);
    QStringList ignoreGlobs = ItemFilter::globs(env);
    const qint64 maxItems = Env::integer(u"VIREKO_MAX_ITEMS"_s, prefs.maxItems, maxItemsRange, env);
    EngineConfig config(std::move(paths), retentionDays, std::move(ignoreGlobs), maxItems);
    config.versionsShown =
        Env::integer(u"VIREKO_VERSIONS"_s, prefs.versionsKept(), versionsVariableRange, env);
    config.fileKinds = prefs.fileKinds;
    config.extraExtensions = QSet<QString>(prefs.extraExtensions.begin(), prefs.extraExtensions.end());
    config.outsideProjectOnly = prefs.outsideProjectOnly;
    config.watchedFolders = prefs.watchedFolders;
    return config;
}

EngineConfig::Change EngineConfig::change(const EngineConfig& old) const
{
    if (paths != old.paths) return Change::restart;
    return *this == old ? Change::none : Change::update;
}

QStringList EngineConfig::folderRoots() const
{
    QStringList roots;
    roots.reserve(watchedFolders.size());
    for (const QString& folder : watchedFolders)
        roots.append(VirekoPaths::canonicalPath(expandTilde(folder)));
    return roots;
}

}  // namespace vireko
