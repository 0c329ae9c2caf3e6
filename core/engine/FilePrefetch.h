// Reading found files ahead of the thread that ingests them. A pass over thousands of files spends most of
// its time reading them, hashing them and reading image headers, none of which touches the store: a few
// threads do that in the order the files will be asked for, holding at most a bounded number of bytes that
// were not taken yet (and may copy them into the store's folder under temporary names), while the ingesting
// thread takes each file in turn and decides what becomes of it.
#pragma once

#include "core/engine/FileContent.h"
#include "core/engine/ImageProbe.h"
#include "core/model/Date.h"

#include <QString>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vireko {

// A file as it was read, with the size and modification date it had both before and after the read.
struct PreparedFile {
    qint64 size = 0;
    Date modified;
    FileContent content;
    // Asked for: the header of the bytes read as an image, nothing when they are no image the shelf shows.
    bool probed = false;
    std::optional<ImageProbe::Source> image;
};

class FilePrefetch {
public:
    struct Request {
        QString path;
        bool probe = false;  // read the bytes' image header too
    };
    // What read files may hold before they are taken; a file being taken is read whatever it holds.
    static constexpr qint64 defaultReadAhead = 8ll << 20;

    // With fewer than one thread nothing is read ahead and every take() gives nothing. With `copyFolder`,
    // each file held whole is also copied ahead into a temporary there (FileContent::copyAhead).
    FilePrefetch(std::vector<Request> requests, int threads, QString copyFolder = {},
                 qint64 readAhead = defaultReadAhead);
    // Reads still running end with their file; nothing further is read.
    ~FilePrefetch();
    FilePrefetch(const FilePrefetch&) = delete;
    FilePrefetch& operator=(const FilePrefetch&) = delete;

    // The file of request `index`, waiting for its read; requests are taken in their order, each once (one
    // skipped is dropped). Nothing when it is no regular file, cannot be read, or changed while it was read.
    std::optional<PreparedFile> take(std::size_t index);

    // The read of one file, on the calling thread.
    static std::optional<PreparedFile> prepare(const Request& request, const QString& copyFolder = {});

private:
    struct Slot {
        std::optional<PreparedFile> file;
        qint64 bytes = 0;
        bool done = false;
    };
    void work();
    bool hasRoom(std::size_t index) const;

    const std::vector<Request> requests_;
    const QString copyFolder_;
    const qint64 readAhead_;
    std::mutex mutex_;
    std::condition_variable done_;  // a file was read
    std::condition_variable room_;  // the bytes held fell, or the file being taken moved on
    std::vector<Slot> slots_;
    std::size_t next_ = 0;  // the next file a thread reads
    std::size_t head_ = 0;  // the next file taken
    qint64 held_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace vireko
