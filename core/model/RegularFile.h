// Reading a file that something else may have put in place: opened without waiting and only when it is a
// regular file, so that a pipe or device at the path cannot stall the reader.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>

namespace vireko {

class RegularFile {
public:
    // Links are followed; nothing when the path cannot be opened or names no regular file.
    static std::optional<RegularFile> open(const QString& path);

    RegularFile(RegularFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    int fd() const { return fd_; }
    // The size now; nothing when it cannot be asked.
    std::optional<qint64> size() const;
    // From the current position to the end, or at most `limit` bytes, going on after short reads; nothing
    // on a read error.
    std::optional<QByteArray> read(std::optional<qint64> limit = std::nullopt);

private:
    explicit RegularFile(int fd) : fd_(fd) {}
    int fd_;
};

// The bytes of the regular file at `path` (at most `limit`); nothing when it cannot be read whole.
std::optional<QByteArray> readRegularFile(const QString& path, std::optional<qint64> limit = std::nullopt);

}  // namespace vireko
