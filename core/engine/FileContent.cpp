#include "core/engine/FileContent.h"

#include "core/model/Sha256.h"

#include <cerrno>

namespace vireko {

FileContent::FileContent(QByteArray bytes) : bytes_(std::move(bytes))
{
}

FileContent::FileContent(QByteArray head, RegularFile file, qint64 size)
    : bytes_(std::move(head)), whole_(false), file_(std::move(file)), size_(size)
{
}

std::optional<FileContent> FileContent::open(const QString& path)
{
    auto file = RegularFile::open(path);
    if (!file) return std::nullopt;
    const auto size = file->size();
    // One byte more than the limit tells a file of exactly the limit from a longer one.
    auto head = file->read(wholeLimit + 1);
    if (!head || !size) return std::nullopt;
    if (head->size() <= wholeLimit) return FileContent(std::move(*head));
    const qint64 length = std::max<qint64>(*size, head->size());
    return FileContent(std::move(*head), std::move(*file), length);
}

bool FileContent::isDiskFull(const WriteError& error)
{
    return error.domain == QLatin1StringView("POSIX") && (error.code == ENOSPC || error.code == EDQUOT);
}

std::optional<FileContent::Staged> FileContent::stage(const QString& folder, Failure* failure)
{
    WriteError error;
    const auto failed = [&](Failure why) {
        if (failure) *failure = why == Failure::copyFailed && isDiskFull(error) ? Failure::diskFull : why;
        return std::nullopt;
    };
    if (whole_) {
        hashAhead();
        return Staged{key_, size(), std::move(copy_)};
    }
    Sha256 digest;
    digest.add(bytes_);
    if (!file_) return failed(Failure::unreadable);  // staged once already

    auto copy = TemporaryFile::create(folder, 0666, &error);
    if (!copy || !copy->write(bytes_.constData(), bytes_.size(), &error)) return failed(Failure::copyFailed);
    qint64 total = bytes_.size();
    for (;;) {
        // Plain reads: a file cut short meanwhile only ends the pass early.
        const auto piece = file_->read(bufferSize);
        if (!piece) return failed(Failure::unreadable);
        if (piece->isEmpty()) break;
        digest.add(*piece);
        if (!copy->write(piece->constData(), piece->size(), &error)) return failed(Failure::copyFailed);
        total += piece->size();
    }
    file_.reset();
    size_ = total;
    return Staged{digest.hex(), total, std::move(copy)};
}

void FileContent::copyAhead(const QString& folder)
{
    if (!whole_ || copy_) return;
    auto copy = TemporaryFile::create(folder, 0666, nullptr);
    if (copy && copy->write(bytes_.constData(), bytes_.size(), nullptr)) copy_ = std::move(copy);
}

void FileContent::hashAhead()
{
    if (!whole_ || !key_.isEmpty()) return;
    Sha256 digest;
    digest.add(bytes_);
    key_ = digest.hex();
}

}  // namespace vireko
