// The bytes of a found file for ingest: small files whole in memory, larger ones hashed and copied into
// the store in one streaming pass through a bounded buffer, so that no file costs more memory than a limit.
#pragma once

#include "core/model/AtomicFile.h"
#include "core/model/RegularFile.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace vireko {

class FileContent {
public:
    // Files up to this size are held whole; of a larger one only this much is held, for its header.
    static constexpr qint64 wholeLimit = 32 * 1024 * 1024;
    static constexpr qint64 bufferSize = 1024 * 1024;

    // A copy that failed for want of room (ENOSPC, EDQUOT) is `diskFull`: it may work once room returns.
    enum class Failure { unreadable, copyFailed, diskFull };
    static bool isDiskFull(const WriteError& error);

    // A larger file after its streaming pass: its content key, its length and its copy, still unnamed.
    struct Staged {
        QString key;
        qint64 size = 0;
        std::unique_ptr<TemporaryFile> copy;
    };

    // Opens without waiting and only a regular file (a pipe or device under a file's name cannot stall
    // the caller), and reads its first `wholeLimit` bytes. Nothing when it cannot be opened or read.
    static std::optional<FileContent> open(const QString& path);
    // Bytes already in memory.
    explicit FileContent(QByteArray bytes);
    FileContent(FileContent&&) noexcept = default;
    FileContent& operator=(FileContent&&) noexcept = default;
    FileContent(const FileContent&) = delete;

    // Every byte is in bytes().
    bool isWhole() const { return whole_; }
    // The whole content, or the head of a larger file.
    const QByteArray& bytes() const { return bytes_; }
    // The length: of the bytes when whole, else of the file when it was opened.
    // (after stage(), of what was copied).
    qint64 size() const { return whole_ ? bytes_.size() : size_; }

    // The SHA-256 of the whole content as lower-case hexadecimal, with the copy made ahead of whole content
    // if there is one (else no copy: the bytes are in memory). For a file not held whole, the rest is
    // read once from where the first read stopped, hashed and written with the head into a temporary in
    // `folder`; reads never map the file, so one cut short meanwhile ends the copy early instead of
    // faulting. Call it once.
    std::optional<Staged> stage(const QString& folder, Failure* failure);
    // Hashes whole content now, on the calling thread, for stage() to give; nothing for a larger file.
    void hashAhead();
    // Writes whole content now into an unnamed temporary in `folder`, for stage() to hand over as its copy;
    // when that fails there is simply no copy, and the caller writes the bytes itself.
    void copyAhead(const QString& folder);

private:
    FileContent(QByteArray head, RegularFile file, qint64 size);
    QByteArray bytes_;
    bool whole_ = true;
    std::optional<RegularFile> file_;  // open until the rest of a larger file is streamed
    qint64 size_ = 0;
    QString key_;  // the whole content's, once hashed ahead
    std::unique_ptr<TemporaryFile> copy_;  // of whole content, once copied ahead
};

}  // namespace vireko
