#include "core/model/VirekoPaths.h"

#include <pwd.h>
#include <unistd.h>
#include <QDir>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace vireko {

namespace {

QString appendPath(const QString& base, const QString& component)
{
    return base.endsWith(u'/') ? base + component : base + u'/' + component;
}

QString absoluteVariable(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    return value.startsWith(u'/') ? value : QString();
}

}  // namespace

QString VirekoPaths::projectsRoot() const
{
    return appendPath(claudeHome, u"projects"_s);
}

QString VirekoPaths::homeDirectory()
{
    QString home = absoluteVariable("HOME");
    if (!home.isEmpty()) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return QString::fromLocal8Bit(entry->pw_dir);
    return QDir::rootPath();
}

QString VirekoPaths::defaultSupportDir()
{
    QString dataHome = absoluteVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty()) dataHome = appendPath(homeDirectory(), u".local/share"_s);
    return appendPath(dataHome, u"Vireko"_s);
}

QString VirekoPaths::temporaryDirectory()
{
    const QString tmp = absoluteVariable("TMPDIR");
    return tmp.isEmpty() ? u"/tmp"_s : tmp;
}

VirekoPaths VirekoPaths::resolve(const Env::Environment& env, const std::optional<QString>& claudeHome,
                                 const std::optional<QString>& scratchRoot)
{
    VirekoPaths paths;
    if (auto variable = Env::string(u"VIREKO_CLAUDE_HOME"_s, env))
        paths.claudeHome = *variable;
    else if (claudeHome)
        paths.claudeHome = *claudeHome;
    else
        paths.claudeHome = appendPath(homeDirectory(), u".claude"_s);

    if (Env::string(u"VIREKO_SCRATCH_ROOT"_s, env) || !scratchRoot)
        paths.scratchRoot = defaultScratchRoot(env);
    else
        paths.scratchRoot = *scratchRoot;

    paths.supportDir = Env::string(u"VIREKO_SUPPORT_DIR"_s, env).value_or(defaultSupportDir());
    paths.chromeRoot = temporaryDirectory();
    return paths;
}

VirekoPaths VirekoPaths::standard(const Env::Environment& env)
{
    Env::Environment kept;
    for (const QString& name : {u"VIREKO_TEST_HOOKS"_s, u"VIREKO_SCRATCH_DEFAULT"_s})
        if (env.contains(name)) kept.insert(name, env.value(name));
    return resolve(kept, std::nullopt, std::nullopt);
}

QString VirekoPaths::canonicalPath(const QString& path)
{
    if (path.isEmpty()) return path;
    char* resolved = realpath(QFile::encodeName(path).constData(), nullptr);
    if (!resolved) return path;
    QString result = QFile::decodeName(resolved);
    std::free(resolved);
    return result;
}

QString VirekoPaths::defaultScratchRoot(const Env::Environment& env)
{
    if (auto root = Env::string(u"VIREKO_SCRATCH_ROOT"_s, env)) return *root;
    return u"/tmp/claude-"_s + QString::number(getuid());
}

}  // namespace vireko
