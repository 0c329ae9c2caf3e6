#include "core/engine/ChromeScreenshots.h"

#include "core/engine/FileSystem.h"
#include "core/model/VirekoPaths.h"

using namespace Qt::StringLiterals;

namespace vireko::ChromeScreenshots {

bool matches(const QString& path)
{
    const QString prefix = QString::fromUtf16(folderPrefix);
    if (!path.contains(u'/' + prefix)) return false;
    if (!fs::lastComponent(fs::parentPath(path)).startsWith(prefix)) return false;
    if (!fs::lastComponent(path).startsWith(u"screenshot-"_s)) return false;
    return fs::extension(path).toLower() == u"jpg"_s;
}

bool folderIsTrusted(const QString& folder)
{
    return fs::isPrivateDirectory(folder);
}

QStringList files(const QString& root, double window, Date now)
{
    QStringList result;
    const QString r = VirekoPaths::canonicalPath(root);
    const Date cutoff = now - window;
    const auto names = fs::listNames(r);
    if (!names) return result;
    const QString prefix = QString::fromUtf16(folderPrefix);
    for (const QString& name : *names) {
        if (!name.startsWith(prefix)) continue;
        const QString folder = fs::join(r, name);
        if (!folderIsTrusted(folder)) continue;
        const auto entries = fs::listNames(folder);
        if (!entries) continue;
        for (const QString& entry : *entries) {
            const QString path = fs::join(folder, entry);
            if (!matches(path)) continue;
            const auto info = fs::info(path);
            if (!info || !info->isRegular || !info->modified || *info->modified < cutoff) continue;
            result.append(path);
        }
    }
    return result;
}

}  // namespace vireko::ChromeScreenshots
