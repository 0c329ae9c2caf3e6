#include "core/model/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <algorithm>
#include <cerrno>

namespace vireko {

std::optional<RegularFile> RegularFile::open(const QString& path)
{
    // O_NONBLOCK keeps the open itself from waiting for a writer at a FIFO; it changes nothing for a
    // regular file, which is all that is kept.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    RegularFile file(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return file;
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

RegularFile::~RegularFile()
{
    if (fd_ >= 0) ::close(fd_);
}

std::optional<qint64> RegularFile::size() const
{
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return std::nullopt;
    return qint64(info.st_size);
}

std::optional<QByteArray> RegularFile::read(std::optional<qint64> limit)
{
    constexpr qint64 chunk = 1 << 16;
    QByteArray bytes;
    // The size is only a hint: the file may grow or shrink while it is read.
    if (const auto known = size()) bytes.reserve(qsizetype(std::min(limit.value_or(*known), *known)));
    for (;;) {
        const qint64 left = limit ? *limit - bytes.size() : chunk;
        if (left <= 0) break;
        const qsizetype at = bytes.size();
        const qint64 want = std::min(left, chunk);
        bytes.resize(at + qsizetype(want));
        const ssize_t got = ::read(fd_, bytes.data() + at, size_t(want));
        if (got < 0 && errno == EINTR) {
            bytes.resize(at);
            continue;
        }
        if (got < 0) return std::nullopt;
        bytes.resize(at + qsizetype(got));
        if (got == 0) break;
    }
    return bytes;
}

std::optional<QByteArray> readRegularFile(const QString& path, std::optional<qint64> limit)
{
    auto file = RegularFile::open(path);
    if (!file) return std::nullopt;
    return file->read(limit);
}

}  // namespace vireko
