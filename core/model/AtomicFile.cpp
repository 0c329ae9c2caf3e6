/*
 * Bytes go to an exclusively created temporary beside the target and reach the target's name only
 * through a rename, which replaces it in one step. The order is create, any number of writes, then
 * one commit; an open descriptor marks the file as uncommitted, which tells the destructor whether
 * to clean up. Failing calls pass errno up through an optional error.
 */
#include "core/model/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QUuid>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace vireko {

namespace {

// Every temporary starts with this, so that one left by a crash can be recognised and removed.
constexpr auto temporaryPrefix = ".vireko-tmp-"_L1;

bool fail(WriteError* error, int code)
{
    if (error) *error = WriteError{u"POSIX"_s, code};
    return false;
}

bool writeAll(int fd, const char* data, qsizetype left)
{
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take fewer bytes than asked: with 10 left and 4 taken, the next round starts
        // 4 bytes on with 6 left.
        data += n;
        left -= n;
    }
    return true;
}

}  // namespace

TemporaryFile::TemporaryFile(int fd, QByteArray name, QString folder)
    : fd_(fd), name_(std::move(name)), folder_(std::move(folder))
{
}

TemporaryFile::~TemporaryFile()
{
    // A commit, successful or not, has already closed the descriptor and dealt with the name.
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(name_.constData());
}

std::unique_ptr<TemporaryFile> TemporaryFile::create(const QString& folder, mode_t mode, WriteError* error)
{
    // A missing folder is made first, so callers need not care whether this is the first file in it;
    // when it cannot be made, opening the temporary below says why.
    QDir().mkpath(folder);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name =
            temporaryPrefix +
            QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, u'0');
        QByteArray temporary = QFile::encodeName(folder + u'/' + name);
        // O_EXCL refuses a name that exists, so two writers never share a temporary; only that
        // clash earns another random name, up to 16 tries.
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) return std::unique_ptr<TemporaryFile>(new TemporaryFile(fd, std::move(temporary), folder));
        if (errno != EEXIST) {
            fail(error, errno);
            return nullptr;
        }
    }
    fail(error, EEXIST);
    return nullptr;
}

bool TemporaryFile::write(const char* data, qsizetype size, WriteError* error)
{
    if (fd_ < 0) return fail(error, EBADF);
    if (!writeAll(fd_, data, size)) return fail(error, errno);
    return true;
}

bool TemporaryFile::commit(const QString& path, Durability durability, WriteError* error)
{
    if (fd_ < 0) return fail(error, EBADF);
    int code = 0;
    const bool sync = durability == Durability::synced;
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    if (sync && ::fsync(fd_) != 0) code = errno;
    if (::close(fd_) != 0 && code == 0) code = errno;
    // Cleared even when close failed, so the destructor cannot close a number since reused for
    // another file, and a later write or commit gets EBADF.
    fd_ = -1;
    if (code == 0 && ::rename(name_.constData(), QFile::encodeName(path).constData()) != 0) code = errno;
    if (code != 0) {
        ::unlink(name_.constData());
        return fail(error, code);
    }
    if (!sync) return true;
    // The rename lives in the folder's entries; without this sync a crash could still lose it.
    const int dir = ::open(QFile::encodeName(folder_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool writeAtomically(const QString& path, const QByteArray& bytes, WriteError* error, mode_t mode,
                     Durability durability)
{
    auto file = TemporaryFile::create(QFileInfo(path).absolutePath(), mode, error);
    // The first failing step ends the chain, and destroying `file` on return removes an
    // uncommitted temporary.
    return file && file->write(bytes.constData(), bytes.size(), error) && file->commit(path, durability, error);
}

void removeStaleTemporaries(const QString& folder)
{
    // Matching is by name alone, so a temporary still being written would go too and its commit
    // would fail at the rename.
    const QDir dir(folder);
    const QStringList names = dir.entryList({temporaryPrefix + u'*'},
                                            QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names)
        QFile::remove(dir.filePath(name));
}

QString unreadablePath(const QString& path, const QDateTime& now)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    // /d/a.tar.gz splits at its last dot, giving /d/a.tar.unreadable-, the time, then .gz.
    const QString stem = info.absolutePath() + u'/' + info.completeBaseName() + u".unreadable-"_s +
                         QLocale::c().toString(now.toUTC(), u"yyyyMMdd'T'HHmmss"_s);
    const QString plain = stem + suffix;
    // exists() follows links and reports a dangling one as absent; the second test keeps the
    // rename from replacing it.
    if (!QFileInfo::exists(plain) && !QFileInfo(plain).isSymLink()) return plain;
    return stem + u'-' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + suffix;
}

std::optional<QString> moveAsideUnreadable(const QString& path, const QDateTime& now)
{
    const QString target = unreadablePath(path, now);
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0)
        return std::nullopt;
    return target;
}

}  // namespace vireko
