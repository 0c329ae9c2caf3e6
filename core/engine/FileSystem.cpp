#include "core/engine/FileSystem.h"

#include "core/model/Log.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <memory>

namespace vireko::fs {

namespace {

Date dateOf(const statx_timestamp& ts)
{
    return Date::fromUnix(static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9);
}

// A name that decodes as UTF-8 and encodes back to the same bytes.
std::optional<QString> decodeName(const char* raw)
{
    const QByteArray bytes(raw);
    QString name = QString::fromUtf8(bytes);
    if (name.toUtf8() != bytes) return std::nullopt;
    return name;
}

}  // namespace

std::optional<FileInfo> info(const QString& path, bool followLinks)
{
    struct statx sx {};
    const int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
    if (statx(AT_FDCWD, QFile::encodeName(path).constData(), flags,
              STATX_TYPE | STATX_MODE | STATX_UID | STATX_SIZE | STATX_MTIME | STATX_BTIME | STATX_CTIME, &sx) != 0)
        return std::nullopt;
    FileInfo result;
    result.isRegular = S_ISREG(sx.stx_mode);
    result.isDirectory = S_ISDIR(sx.stx_mode);
    result.isSymlink = S_ISLNK(sx.stx_mode);
    result.size = (sx.stx_mask & STATX_SIZE) ? static_cast<qint64>(sx.stx_size) : 0;
    if (sx.stx_mask & STATX_MTIME) result.modified = dateOf(sx.stx_mtime);
    if (sx.stx_mask & STATX_BTIME) result.created = dateOf(sx.stx_btime);
    if (sx.stx_mask & STATX_CTIME) result.changed = dateOf(sx.stx_ctime);
    result.ownerID = sx.stx_uid;
    result.mode = sx.stx_mode & 07777;
    return result;
}

std::optional<QStringList> listNames(const QString& folder, bool skipHidden)
{
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(QFile::encodeName(folder).constData()), closedir);
    if (!dir) return std::nullopt;
    QStringList names;
    while (const dirent* entry = readdir(dir.get())) {
        const char* raw = entry->d_name;
        if (raw[0] == '.' && (raw[1] == 0 || (raw[1] == '.' && raw[2] == 0))) continue;
        if (skipHidden && raw[0] == '.') continue;
        auto name = decodeName(raw);
        if (!name) {
            Log::write(Log::Category::ingest, Log::Level::debug, QStringLiteral("skipped %1: %2"),
                       {Log::priv(folder), Log::pub(QStringLiteral("a name that is not UTF-8"))});
            continue;
        }
        names.append(*name);
    }
    return names;
}

bool isPrivateDirectory(const QString& path)
{
    const auto examined = info(path, false);
    if (!examined || !examined->isDirectory) return false;
    if (examined->ownerID != getuid()) return false;
    return (examined->mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool exists(const QString& path)
{
    return access(QFile::encodeName(path).constData(), F_OK) == 0;
}

QString lastComponent(const QString& path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf(u'/');
    return slash < 0 ? p : p.mid(slash + 1);
}

QString parentPath(const QString& path)
{
    // Trailing slashes are not a component, and slashes doubled before the last component are dropped.
    auto dropTrailingSlashes = [&](qsizetype end) {
        while (end > 1 && path.at(end - 1) == u'/')
            --end;
        return end;
    };
    const qsizetype end = dropTrailingSlashes(path.size());
    const qsizetype slash = path.lastIndexOf(u'/', end - 1);
    if (slash < 0) return QString();
    if (slash == 0) return QStringLiteral("/");
    return path.left(dropTrailingSlashes(slash));
}

QString extension(const QString& path)
{
    const QString name = lastComponent(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot alone names a hidden file, not an extension.
    if (dot <= 0) return QString();
    return name.mid(dot + 1);
}

QString join(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

}  // namespace vireko::fs
