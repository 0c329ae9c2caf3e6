#include "core/engine/TranscriptSet.h"

#include "core/engine/FileSystem.h"
#include "core/model/VirekoPaths.h"

#include <QFile>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vireko {

namespace {

const QString transcriptSuffix = u".jsonl"_s;

// A file without readable attributes counts as older than any cutoff. Links are followed.
bool modifiedSince(const QString& path, Date cutoff)
{
    const auto info = fs::info(path, true);
    return info && info->modified && *info->modified >= cutoff;
}

}  // namespace

TranscriptSet::TranscriptSet(QUrl projectsRoot, Storage& store, qint64 chunk)
    : projectsRoot_(std::move(projectsRoot)), store_(store), chunk_(chunk)
{
    base();
}

TranscriptSet::~TranscriptSet() = default;

const QString& TranscriptSet::base() const
{
    // A projects folder that did not exist yet may appear behind a symbolic link; until it exists its path
    // is taken as it stands and canonicalised again on every use.
    if (!baseFound_) {
        const QString root = projectsRoot_.toLocalFile();
        base_ = VirekoPaths::canonicalPath(root);
        baseFound_ = base_ != root || QFile::exists(root);
    }
    return base_;
}

bool TranscriptSet::owns(const QString& path) const
{
    const QString& folder = base();
    return path.endsWith(transcriptSuffix) && path.size() > folder.size() && path.startsWith(folder) &&
           path[folder.size()] == u'/';
}

bool TranscriptSet::isOpen(const QString& path) const
{
    return open_.contains(path);
}

QString TranscriptSet::path(const QString& slug, const QString& sessionID) const
{
    return base() + u'/' + slug + u'/' + sessionID + transcriptSuffix;
}

QStringList TranscriptSet::recent(double within, Date now) const
{
    const Date cutoff = now - within;
    const QString& folder = base();
    QStringList found;
    const auto take = [&](const QString& path) {
        if (modifiedSince(path, cutoff)) found.append(path);
    };
    for (const QString& slug : fs::listNames(folder).value_or(QStringList{})) {
        const QString project = folder + u'/' + slug;
        for (const QString& entry : fs::listNames(project).value_or(QStringList{})) {
            const QString path = project + u'/' + entry;
            if (entry.endsWith(transcriptSuffix)) {
                take(path);
                continue;
            }
            const QString subagents = path + u"/subagents"_s;
            for (const QString& name : fs::listNames(subagents).value_or(QStringList{}))
                if (name.endsWith(transcriptSuffix)) take(subagents + u'/' + name);
        }
    }
    return found;
}

void TranscriptSet::storeOffset(const TranscriptTailer& tailer, const QString& path)
{
    if (auto offset = tailer.offset()) store_.setOffset(*offset, path);
}

void TranscriptSet::read(const QString& path, Date now, const Each& each)
{
    readTaking(path, now, [&](const TranscriptBatch& batch) {
        each(batch);
        return true;
    });
}

bool TranscriptSet::readTaking(const QString& path, Date now, const Take& take)
{
    auto known = open_.find(path);
    if (known == open_.end()) {
        auto tailer = std::make_unique<TranscriptTailer>(QUrl::fromLocalFile(path), store_.offset(path),
                                                         window, chunk_);
        known = open_.emplace(path, Open{std::move(tailer), now}).first;
    }
    known->second.lastRead = now;
    TranscriptTailer& tailer = *known->second.tailer;
    bool refused = false;
    tailer.read([&](const TranscriptBatch& batch) {
        if (refused) return;
        if (!take(batch)) {
            refused = true;
            return;
        }
        storeOffset(tailer, path);
    });
    if (refused) {
        open_.erase(known);
        return false;
    }
    storeOffset(tailer, path);
    return true;
}

void TranscriptSet::prune(double idleFor, double waiting, Date now)
{
    for (auto it = open_.begin(); it != open_.end();) {
        const double idle = now - it->second.lastRead;
        const bool drop = !std::isnan(idle) && idle > idleFor &&
                          (idle > waiting || !it->second.tailer->awaitsToolResults());
        it = drop ? open_.erase(it) : std::next(it);
    }
}

}  // namespace vireko
