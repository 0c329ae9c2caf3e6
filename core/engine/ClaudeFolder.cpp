#include "core/engine/ClaudeFolder.h"

#include "core/engine/FileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace vireko::ClaudeFolder {

namespace {

constexpr qsizetype probeLimit = 20;

bool transcriptProbe(const QString& folder)
{
    const auto projects = fs::listNames(folder, true);
    if (!projects) return false;
    for (qsizetype i = 0; i < std::min(probeLimit, projects->size()); ++i) {
        const auto names = fs::listNames(fs::join(folder, projects->at(i)));
        if (!names) continue;
        for (const QString& name : *names)
            if (name.endsWith(u".jsonl"_s)) return true;
    }
    return false;
}

bool bareProbe(const QString& folder)
{
    const auto names = fs::listNames(folder);
    if (!names) return false;
    for (const QString& name : *names)
        if (!name.startsWith(u'.')) return false;
    return true;
}

}  // namespace

Choice resolve(const QString& folder)
{
    const QString projects = fs::join(folder, u"projects"_s);
    const auto info = fs::info(projects, true);
    if (info && info->isDirectory && (transcriptProbe(projects) || bareProbe(projects))) return {folder};
    if (fs::lastComponent(folder) == u"projects"_s && (transcriptProbe(folder) || bareProbe(folder)))
        return {fs::parentPath(folder)};
    return {};
}

bool isScratchRoot(const QString& folder)
{
    const auto info = fs::info(folder, true);
    if (!info || !info->isDirectory || info->ownerID != getuid() || (info->mode & (S_IWGRP | S_IWOTH)))
        return false;
    const QStringList slugs = fs::listNames(folder, true).value_or(QStringList{});
    for (qsizetype i = 0; i < std::min(probeLimit, slugs.size()); ++i) {
        const QString slug = fs::join(folder, slugs[i]);
        const QStringList sessions = fs::listNames(slug, true).value_or(QStringList{});
        for (qsizetype j = 0; j < std::min(probeLimit, sessions.size()); ++j)
            if (fs::exists(fs::join(fs::join(slug, sessions[j]), u"scratchpad"_s))) return true;
    }
    return false;
}

}  // namespace vireko::ClaudeFolder
