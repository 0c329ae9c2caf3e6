#include "core/engine/FileContent.h"

#include "core/model/Sha256.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <cerrno>

namespace vireko {

namespace {

// Up to `limit` bytes appended to `into`; false on a read error. Fewer bytes mean the end of the file.
bool readUpTo(int fd, QByteArray& into, qint64 limit)
{
    while (limit > 0) {
        const qsizetype at = into.size();
        const qint64 step = std::min(limit, FileContent::bufferSize);
        into.resize(at + step);
        const ssize_t n = ::read(fd, into.data() + at, static_cast<size_t>(step));
        if (n < 0) {
            into.resize(at);
            if (errno == EINTR) continue;
            return false;
        }
        into.resize(at + n);
        if (n == 0) return true;
        limit -= n;
    }
    return true;
}

}  // namespace

FileContent::FileContent(QByteArray bytes) : bytes_(std::move(bytes))
{
}

FileContent::FileContent(QByteArray head, int fd, qint64 size) : bytes_(std::move(head)), whole_(false), fd_(fd), size_(size)
{
}

FileContent::FileContent(FileContent&& other) noexcept
    : bytes_(std::move(other.bytes_)), whole_(other.whole_), fd_(other.fd_), size_(other.size_)
{
    other.fd_ = -1;
}

FileContent::~FileContent()
{
    if (fd_ >= 0) ::close(fd_);
}

std::optional<FileContent> FileContent::open(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    QByteArray head;
    // One byte more than the limit tells a file of exactly the limit from a longer one.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !readUpTo(fd, head, wholeLimit + 1)) {
        ::close(fd);
        return std::nullopt;
    }
    if (head.size() <= wholeLimit) {
        ::close(fd);
        return FileContent(std::move(head));
    }
    const qint64 size = std::max<qint64>(info.st_size, head.size());
    return FileContent(std::move(head), fd, size);
}

std::optional<FileContent::Staged> FileContent::stage(const QString& folder, Failure* failure)
{
    const auto failed = [&](Failure why) {
        if (failure) *failure = why;
        return std::nullopt;
    };
    Sha256 digest;
    digest.add(bytes_);
    if (whole_) return Staged{digest.hex(), size(), nullptr};
    if (fd_ < 0) return failed(Failure::unreadable);  // staged once already

    auto copy = TemporaryFile::create(folder, 0666, nullptr);
    if (!copy || !copy->write(bytes_.constData(), bytes_.size(), nullptr)) return failed(Failure::copyFailed);
    qint64 total = bytes_.size();
    QByteArray buffer;
    buffer.reserve(bufferSize);
    for (;;) {
        buffer.clear();
        if (!readUpTo(fd_, buffer, bufferSize)) return failed(Failure::unreadable);
        if (buffer.isEmpty()) break;
        digest.add(buffer);
        if (!copy->write(buffer.constData(), buffer.size(), nullptr)) return failed(Failure::copyFailed);
        total += buffer.size();
    }
    ::close(fd_);
    fd_ = -1;
    size_ = total;
    return Staged{digest.hex(), total, std::move(copy)};
}

}  // namespace vireko
