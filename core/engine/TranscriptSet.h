// The engine's registry of the agent's transcripts: finding recent ones, reading them through one tailer
// each from the stored offset, and letting quiet ones go.
#pragma once

#include "core/engine/TranscriptTailer.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace vireko {

// Lives on the engine's queue and holds no lock; `each` runs synchronously inside `read`.
class TranscriptSet {
public:
    // Where the read offsets are kept between runs (the store, in the engine).
    class Storage {
    public:
        virtual ~Storage() = default;
        // The stored offset of a transcript path, if any.
        virtual std::optional<quint64> offset(const QString& path) const = 0;
        virtual void setOffset(quint64 offset, const QString& path) = 0;
    };

    static constexpr qint64 defaultChunk = 4194304;
    static constexpr quint64 window = 4194304;
    static constexpr double defaultWaiting = 86400;

    using Each = TranscriptTailer::Each;
    using Take = std::function<bool(const TranscriptBatch&)>;

    TranscriptSet(QUrl projectsRoot, Storage& store, qint64 chunk = defaultChunk);
    TranscriptSet(const TranscriptSet&) = delete;
    TranscriptSet& operator=(const TranscriptSet&) = delete;
    ~TranscriptSet();

    const QUrl& projectsRoot() const { return projectsRoot_; }
    // The canonical path of the projects folder; taken again while the folder was missing, until it exists.
    const QString& base() const;
    qint64 chunk() const { return chunk_; }

    // A ".jsonl" path anywhere below the projects folder.
    bool owns(const QString& path) const;
    bool isOpen(const QString& path) const;
    // <base>/<slug>/<session id>.jsonl, without looking at the disk.
    QString path(const QString& slug, const QString& sessionID) const;
    // Session and sub-agent transcripts modified at or after now minus `within` seconds, in listing order.
    QStringList recent(double within, Date now) const;
    // Reads what is new in a transcript, handing every batch to `each` before storing the offset after it.
    void read(const QString& path, Date now, const Each& each);
    // The same, but a batch that `take` refuses (its items could not be stored) ends the read: neither its
    // offset nor a later one is stored, later batches are not handed out, and the path is closed so that
    // its next read starts again from the stored offset. Whether every batch was taken.
    bool readTaking(const QString& path, Date now, const Take& take);
    // readTaking() of each path, with the reading and parsing spread over up to `threads` batch threads,
    // file by file; the batches reach `take` on the calling thread all the same: path after path in the
    // given order, each path's in file order, as they are made. Files are read ahead of the one handed out
    // while their waiting batches hold under `readAhead` bytes. `now` is asked as each path's turn ends.
    // For each path, whether every batch was taken.
    // The most transcript bytes read ahead of the file being handed out (the batches made of them wait in
    // memory).
    static constexpr qint64 readAheadBytes = 48ll << 20;
    // Half the processors, from 1 to 8.
    static int defaultThreads();
    using TakeFrom = std::function<bool(const QString& path, const TranscriptBatch&)>;
    // Work on a batch that the thread which read it does before handing it out (the taker's own work that
    // needs nothing of the taker's, such as decoding images); none when empty, and none with one thread.
    using Prepare = std::function<void(TranscriptBatch&)>;
    std::vector<bool> readTakingAll(const QStringList& paths, const std::function<Date()>& now,
                                    const TakeFrom& take, int threads, qint64 readAhead = readAheadBytes,
                                    const Prepare& prepare = {});
    // Forgets the tailers of paths last read more than `idleFor` seconds ago, keeping those that still await
    // tool results until `waiting` seconds.
    void prune(double idleFor, double waiting, Date now);
    void prune(double idleFor, Date now) { prune(idleFor, defaultWaiting, now); }

private:
    struct Open {
        std::unique_ptr<TranscriptTailer> tailer;
        Date lastRead;
    };

    void storeOffset(const TranscriptTailer& tailer, const QString& path);
    TranscriptTailer& tailerFor(const QString& path, Date now);

    QUrl projectsRoot_;
    mutable QString base_;
    mutable bool baseFound_ = false;
    Storage& store_;
    qint64 chunk_;
    std::unordered_map<QString, Open> open_;  // each open path with its tailer and last-read time
};

}  // namespace vireko
