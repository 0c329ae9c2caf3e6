/*
 * Walks two folder levels below a root to list the files of accepted extensions in each session's
 * scratchpad folder, and maps a path back to the scratchpad folder holding it. The full listing
 * and the path lookup both check the root first, while the single-folder listing leaves that to
 * its caller. Folders that cannot be listed count as empty, and no results are kept between calls.
 */
#include "core/engine/ScratchpadScanner.h"

#include "core/engine/FileSystem.h"
#include "core/model/ShelfItemKind.h"
#include "core/model/VirekoPaths.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vireko {

bool ScratchpadScanner::rootIsTrusted() const
{
    return fs::isPrivateDirectory(VirekoPaths::canonicalPath(root_));
}

QList<ScratchFile> ScratchpadScanner::files(const QString& scratchpad) const
{
    QList<ScratchFile> result;
    const auto names = fs::listNames(scratchpad);
    if (!names) return result;
    // The names come from the path text alone: /r/a/b/scratchpad gives session ID b and slug a.
    const QString session = fs::parentPath(scratchpad);
    const QString sessionID = fs::lastComponent(session);
    const QString slug = fs::lastComponent(fs::parentPath(session));
    for (const QString& name : *names) {
        if (!forExtension(fs::extension(name), extraExtensions_)) continue;
        const QString path = fs::join(scratchpad, name);
        const auto info = fs::info(path);
        // A link is not a regular file: only what the agent wrote in place is taken.
        if (!info || !info->isRegular) continue;
        // A file with neither time gets the distant past for both, so it sorts last.
        const Date modified = info->modified.value_or(fs::distantPast);
        result.append({path, slug, sessionID, info->size, info->created.value_or(modified), modified});
    }
    return result;
}

QList<ScratchFile> ScratchpadScanner::files() const
{
    QList<ScratchFile> result;
    if (!rootIsTrusted()) return result;
    const auto slugs = fs::listNames(root_);
    if (!slugs) return result;
    for (const QString& slug : *slugs) {
        const QString slugPath = fs::join(root_, slug);
        const auto sessions = fs::listNames(slugPath);
        if (!sessions) continue;
        for (const QString& session : *sessions)
            result.append(files(fs::join(fs::join(slugPath, session), u"scratchpad"_s)));
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const ScratchFile& a, const ScratchFile& b) { return a.created > b.created; });
    return result;
}

std::optional<QString> ScratchpadScanner::scratchpad(const QString& containing) const
{
    if (!containing.contains(u"/scratchpad"_s)) return std::nullopt;
    const QString root = VirekoPaths::canonicalPath(root_);
    // The closing slash keeps /tmp/ab from passing as a path below /tmp/a.
    const QString prefix = root.endsWith(u'/') ? root : root + u'/';
    if (!containing.startsWith(prefix)) return std::nullopt;
    if (!rootIsTrusted()) return std::nullopt;
    const QStringList pieces = containing.mid(prefix.size()).split(u'/', Qt::SkipEmptyParts);
    // Below root /r, /r/a/b/scratchpad/x.png gives /r/a/b/scratchpad, but /r/a/scratchpad has only
    // two pieces and gives nothing.
    if (pieces.size() < 3 || pieces[2] != u"scratchpad"_s) return std::nullopt;
    return prefix + pieces[0] + u'/' + pieces[1] + u"/scratchpad"_s;
}

}  // namespace vireko
