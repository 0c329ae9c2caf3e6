#include "core/engine/TranscriptSet.h"

#include "core/engine/FileSystem.h"
#include "core/model/VirekoPaths.h"
#include "core/queue/ThreadPriority.h"

#include <malloc.h>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace vireko {

namespace {

const QString transcriptSuffix = u".jsonl"_s;

// The threaded read makes large buffers that live for one file or one line on several threads at once
// (a file's read buffer, a padded copy of a long line, the JSON parser's indexes). Left to itself, glibc
// raises its mmap threshold to the largest buffer freed, after which even a parser sized for a huge line is
// carved out of a per-thread heap that stays fragmented and resident long after the read (90 MiB of the
// engine's peak at four times a large home). A fixed threshold hands every buffer of a megabyte or more
// back to the system when it is freed; the tailers' threads keep their read buffer from file to file.
void keepLargeBuffersOutOfTheHeaps()
{
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, 1 << 20); });
}

// A file without readable attributes counts as older than any cutoff. Links are followed.
bool modifiedSince(const QString& path, Date cutoff)
{
    const auto info = fs::info(path, true);
    return info && info->modified && *info->modified >= cutoff;
}

// Roughly the memory a batch holds: the base64 of its images and a little for every other record.
qint64 heldBytes(const TranscriptBatch& batch)
{
    qint64 bytes = 256 * (batch.sessions.size() + batch.prompts.size() + batch.titles.size());
    for (const Prompt& prompt : batch.prompts)
        bytes += 2 * prompt.text.size();
    for (const Candidate& candidate : batch.candidates) {
        bytes += 512;
        if (const auto* image = std::get_if<Candidate::Base64>(&candidate.payload)) bytes += image->text.size();
        if (const auto* image = std::get_if<Candidate::Bytes>(&candidate.payload)) bytes += image->data.size();
    }
    return bytes;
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
                                               const TakeFrom& take, int threads, qint64 readAhead,
                                               const Prepare& prepare)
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

    keepLargeBuffersOutOfTheHeaps();

    // Each file's batches, with the offset after each, pass from the thread reading it to this one as they
    // are made, so a large file is handed out while it is still being read and never holds up the files
    // behind it. The other threads read ahead of the file being handed out, as long as what waits here
    // stays under `readAhead` bytes. A tailer is made by the thread that takes its file, from
    // the offset read here beforehand (the store is not theirs to touch).
    struct Slot {
        TranscriptTailer* open = nullptr;          // the tailer already open for the path
        std::optional<quint64> stored;             // else the stored offset to make one from
        std::unique_ptr<TranscriptTailer> made;    // the one made for this read
        std::deque<std::pair<TranscriptBatch, std::optional<quint64>>> batches;
        std::deque<qint64> costs;                  // the bytes each waiting batch holds (heldBytes)
        std::optional<quint64> end;
        bool refused = false;                      // the taker refused a batch: the rest is not kept
        bool blocked = false;                      // its reader waits for room
        bool done = false;
    };
    std::vector<Slot> reads(static_cast<std::size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        Slot& slot = reads[std::size_t(i)];
        if (auto known = open_.find(paths[i]); known != open_.end())
            slot.open = known->second.tailer.get();
        else
            slot.stored = store_.offset(paths[i]);
    }

    std::mutex mutex;
    std::condition_variable arrived;  // a batch or the end of the file being handed out
    std::condition_variable room;     // the read-ahead fell under its bound, or the head moved on
    qsizetype next = 0;               // the next file a thread takes
    qsizetype head = 0;               // the file being handed out
    qint64 waiting = 0;               // bytes held by what was read and not yet handed out
    int roomWaiters = 0;
    // What a file taken ahead holds besides its batches (its tailer and the reader's buffers, roughly),
    // so that a run of files with little in them is not read arbitrarily far ahead.
    constexpr qint64 perFile = 256 << 10;
    const auto hasRoom = [&](qsizetype i) { return i == head || waiting < readAhead; };

    const auto work = [&] {
        // The shelf waits for this read: batch work at the program's own nice level, so that a machine busy
        // on every processor still gives it a fair share while interactive work keeps preempting it.
        ThreadPriority::setBatch(true);
        std::unique_lock lock(mutex);
        for (;;) {
            if (next >= count) return;
            if (!hasRoom(next)) {
                ++roomWaiters;
                room.wait(lock, [&] { return next >= count || hasRoom(next); });
                --roomWaiters;
                continue;
            }
            const qsizetype i = next++;
            Slot& slot = reads[std::size_t(i)];
            waiting += perFile;
            lock.unlock();
            TranscriptTailer* tailer = slot.open;
            if (!tailer) {
                slot.made = std::make_unique<TranscriptTailer>(QUrl::fromLocalFile(paths[i]), slot.stored,
                                                               window, chunk_);
                tailer = slot.made.get();
            }
            tailer->read([&](const TranscriptBatch& read) {
                const std::optional<quint64> after = tailer->offset();
                TranscriptBatch batch = read;
                if (prepare) prepare(batch);
                const qint64 cost = heldBytes(batch);
                std::unique_lock held(mutex);
                if (slot.refused) return;
                slot.batches.emplace_back(std::move(batch), after);
                slot.costs.push_back(cost);
                waiting += cost;
                if (i == head) {
                    held.unlock();
                    arrived.notify_one();
                    return;
                }
                // Read ahead: past the bound this thread waits until the head catches up with it.
                if (!hasRoom(i)) {
                    ++roomWaiters;
                    slot.blocked = true;
                    room.wait(held, [&] { return hasRoom(i) || slot.refused; });
                    slot.blocked = false;
                    --roomWaiters;
                }
            });
            lock.lock();
            slot.end = tailer->offset();
            slot.done = true;
            if (i == head) arrived.notify_one();
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < std::min<qsizetype>(threads, count); ++t)
        pool.emplace_back(work);

    const auto handedOut = [&](qint64 cost, bool headMoved) {
        // Under the lock. Readers wait only past the bound, so they are woken only when they may go on:
        // the read-ahead fell under it, or the file now handed out is one that waits.
        const bool wasFull = waiting >= readAhead;
        waiting -= cost;
        if (roomWaiters == 0) return;
        const bool headWaits = headMoved && head < count && (reads[std::size_t(head)].blocked || next == head);
        if (headWaits || (wasFull && waiting < readAhead)) room.notify_all();
    };
    for (qsizetype i = 0; i < count; ++i) {
        const QString& path = paths[i];
        Slot& slot = reads[std::size_t(i)];
        bool refused = false;
        std::unique_lock lock(mutex);
        head = i;
        if (i > 0) handedOut(perFile, true);
        for (;;) {
            arrived.wait(lock, [&] { return !slot.batches.empty() || slot.done; });
            if (slot.batches.empty()) break;
            auto [batch, offset] = std::move(slot.batches.front());
            const qint64 cost = slot.costs.front();
            slot.batches.pop_front();
            slot.costs.pop_front();
            handedOut(cost, false);
            if (refused) continue;
            lock.unlock();
            if (take(path, batch)) {
                if (offset) store_.setOffset(*offset, path);
            } else {
                refused = true;
            }
            lock.lock();
            if (refused) {
                // What the reader still makes of this file is dropped as it comes.
                slot.refused = true;
                for (qint64 left : slot.costs)
                    handedOut(left, false);
                slot.batches.clear();
                slot.costs.clear();
                room.notify_all();
            }
        }
        lock.unlock();

        // The reader is done with the file: its tailer is this thread's again.
        const Date at = now();
        if (refused) {
            // As readTaking(): the next read starts again from the offset stored before the refused batch.
            taken[std::size_t(i)] = false;
            open_.erase(path);
            continue;
        }
        if (slot.made) {
            slot.made->forgetAnswered();
            open_.insert_or_assign(path, Open{std::move(slot.made), at});
        } else if (auto known = open_.find(path); known != open_.end()) {
            known->second.lastRead = at;
        }
        if (slot.end) store_.setOffset(*slot.end, path);
    }
    {
        std::lock_guard lock(mutex);
        head = count;
        waiting = 0;
        room.notify_all();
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
