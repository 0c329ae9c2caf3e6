#include "core/engine/TranscriptSet.h"

#include "core/engine/FileSystem.h"
#include "core/model/VirekoPaths.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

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

TranscriptTailer& TranscriptSet::tailerFor(const QString& path, Date now)
{
    auto known = open_.find(path);
    if (known == open_.end()) {
        auto tailer = std::make_unique<TranscriptTailer>(QUrl::fromLocalFile(path), store_.offset(path),
                                                         window, chunk_);
        known = open_.emplace(path, Open{std::move(tailer), now}).first;
    }
    known->second.lastRead = now;
    return *known->second.tailer;
}

bool TranscriptSet::readTaking(const QString& path, Date now, const Take& take)
{
    TranscriptTailer& tailer = tailerFor(path, now);
    const auto known = open_.find(path);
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

int TranscriptSet::defaultThreads()
{
    return std::clamp(int(std::thread::hardware_concurrency()) / 2, 1, 8);
}

std::vector<bool> TranscriptSet::readTakingAll(const QStringList& paths, const std::function<Date()>& now,
                                               const TakeFrom& take, int threads)
{
    const qsizetype count = paths.size();
    std::vector<bool> taken(std::size_t(count), true);
    const QSet<QString> distinct(paths.begin(), paths.end());
    if (threads <= 1 || count <= 1 || distinct.size() != count) {
        // One thread, or a path listed twice (its tailer must not be read twice at once): in turn.
        for (qsizetype i = 0; i < count; ++i)
            taken[std::size_t(i)] = readTaking(
                paths[i], now(), [&](const TranscriptBatch& batch) { return take(paths[i], batch); });
        return taken;
    }

    // Each file's batches with the offset after each, gathered on a thread and handed out here in order.
    struct Read {
        std::vector<std::pair<TranscriptBatch, std::optional<quint64>>> batches;
        std::optional<quint64> end;
        bool done = false;
    };
    std::vector<TranscriptTailer*> tailers;
    for (const QString& path : paths)
        tailers.push_back(&tailerFor(path, now()));
    std::vector<Read> reads{std::size_t(count)};
    std::mutex mutex;
    std::condition_variable changed;
    qsizetype next = 0;    // the next file a thread takes
    qsizetype handed = 0;  // files whose batches went to `take`
    // Files read ahead of the one being handed out: enough to keep every thread busy, few enough that
    // their batches stay small in memory.
    const qsizetype ahead = qsizetype(threads) + 2;

    const auto work = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return next >= count || next < handed + ahead; });
            if (next >= count) return;
            const qsizetype i = next++;
            lock.unlock();
            Read read;
            TranscriptTailer& tailer = *tailers[std::size_t(i)];
            tailer.read(
                [&](const TranscriptBatch& batch) { read.batches.emplace_back(batch, tailer.offset()); });
            read.end = tailer.offset();
            read.done = true;
            lock.lock();
            reads[std::size_t(i)] = std::move(read);
            changed.notify_all();
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < std::min<qsizetype>(threads, count); ++t)
        pool.emplace_back(work);

    for (qsizetype i = 0; i < count; ++i) {
        Read read;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return reads[std::size_t(i)].done; });
            read = std::move(reads[std::size_t(i)]);
        }
        const QString& path = paths[i];
        auto open = open_.find(path);
        if (open != open_.end()) open->second.lastRead = now();
        bool refused = false;
        for (auto& [batch, offset] : read.batches) {
            if (!take(path, batch)) {
                refused = true;
                break;
            }
            if (offset) store_.setOffset(*offset, path);
        }
        if (refused) {
            // As readTaking(): the next read starts again from the offset stored before the refused batch.
            taken[std::size_t(i)] = false;
            open_.erase(path);
        } else if (read.end) {
            store_.setOffset(*read.end, path);
        }
        {
            std::lock_guard lock(mutex);
            handed = i + 1;
        }
        changed.notify_all();
    }
    for (std::thread& thread : pool)
        thread.join();
    return taken;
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
