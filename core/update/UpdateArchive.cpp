#include "core/update/UpdateArchive.h"

#include "core/update/InstallFolder.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <memory>

using namespace Qt::StringLiterals;

namespace vireko::UpdateArchive {

namespace {

struct ArchiveDeleter {
    void operator()(archive* handle) const { archive_write_free(handle); }
};
struct ReadDeleter {
    void operator()(archive* handle) const { archive_read_free(handle); }
};
struct EntryDeleter {
    void operator()(archive_entry* entry) const { archive_entry_free(entry); }
};

la_ssize_t appendToBuffer(archive*, void* buffer, const void* data, size_t length)
{
    static_cast<QByteArray*>(buffer)->append(static_cast<const char*>(data), static_cast<qsizetype>(length));
    return static_cast<la_ssize_t>(length);
}

// The components of a relative path; nothing for an absolute or empty path or one with "..".
std::optional<QStringList> safeComponents(const QString& path)
{
    if (path.isEmpty() || path.startsWith(u'/')) return std::nullopt;
    QStringList parts;
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u"..") return std::nullopt;
        if (part != u".") parts.append(part);
    }
    if (parts.isEmpty()) return std::nullopt;
    return parts;
}

}  // namespace

std::optional<QByteArray> zip(const QList<Member>& members)
{
    QByteArray out;
    std::unique_ptr<archive, ArchiveDeleter> writer(archive_write_new());
    if (archive_write_set_format_zip(writer.get()) != ARCHIVE_OK) return std::nullopt;
    // Blocks padded to the block size would be part of the zip's bytes.
    archive_write_set_bytes_in_last_block(writer.get(), 1);
    if (archive_write_open2(writer.get(), &out, nullptr, appendToBuffer, nullptr, nullptr) != ARCHIVE_OK)
        return std::nullopt;
    for (const Member& member : members) {
        std::unique_ptr<archive_entry, EntryDeleter> entry(archive_entry_new());
        const QByteArray path = member.path.toUtf8();
        archive_entry_set_pathname(entry.get(), path.constData());
        archive_entry_set_mtime(entry.get(), 1767225600, 0);  // fixed, so the same tree gives the same bytes
        archive_entry_set_perm(entry.get(), member.mode & 07777);
        const QByteArray target = member.target.toUtf8();
        switch (member.type) {
            case Member::Type::file:
                archive_entry_set_filetype(entry.get(), AE_IFREG);
                archive_entry_set_size(entry.get(), member.data.size());
                break;
            case Member::Type::directory:
                archive_entry_set_filetype(entry.get(), AE_IFDIR);
                archive_entry_set_size(entry.get(), 0);
                break;
            case Member::Type::symlink:
                archive_entry_set_filetype(entry.get(), AE_IFLNK);
                archive_entry_set_symlink(entry.get(), target.constData());
                break;
        }
        if (archive_write_header(writer.get(), entry.get()) < ARCHIVE_WARN) return std::nullopt;
        if (member.type == Member::Type::file && !member.data.isEmpty() &&
            archive_write_data(writer.get(), member.data.constData(),
                               static_cast<size_t>(member.data.size())) < 0)
            return std::nullopt;
    }
    if (archive_write_close(writer.get()) != ARCHIVE_OK) return std::nullopt;
    return out;
}

namespace {

std::optional<uint> modeOf(const QString& path)
{
    struct stat info {};
    if (lstat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
    return info.st_mode & 07777;
}

// Adds the entries of `folder` (as InstallFolder lists them) under the archive path `prefix`.
bool appendTree(QList<Member>& members, const QString& prefix, const QString& folder)
{
    const auto entries = InstallFolder::scan(folder);
    if (!entries) return false;
    for (const InstallFolder::Entry& entry : *entries) {
        const QString path = prefix + u'/' + entry.path;
        switch (entry.type) {
            case InstallFolder::Entry::Type::directory:
                members.append(Member::directory(path, entry.mode));
                break;
            case InstallFolder::Entry::Type::symlink:
                members.append(Member::symlink(path, entry.target));
                break;
            case InstallFolder::Entry::Type::file: {
                QFile file(folder + u'/' + entry.path);
                if (!file.open(QIODevice::ReadOnly)) return false;
                members.append(Member::file(path, file.readAll(), entry.mode));
                break;
            }
        }
    }
    return true;
}

}  // namespace

std::optional<QList<Member>> folderMembers(const QString& folder, const QString& top)
{
    const auto mode = modeOf(folder);
    if (!mode) return std::nullopt;
    QList<Member> members{Member::directory(top, *mode)};
    if (!appendTree(members, top, folder)) return std::nullopt;
    // The manifest leaves its own folder out, but the folder ships with the rest.
    const QString signature = QString::fromUtf16(InstallFolder::signatureFolderName);
    const QString signatureFolder = folder + u'/' + signature;
    if (const auto signatureMode = modeOf(signatureFolder)) {
        members.append(Member::directory(top + u'/' + signature, *signatureMode));
        if (!appendTree(members, top + u'/' + signature, signatureFolder)) return std::nullopt;
    }
    return members;
}

std::optional<QByteArray> zipFolder(const QString& folder)
{
    const auto members = folderMembers(folder, QDir(folder).dirName());
    if (!members) return std::nullopt;
    return zip(*members);
}

bool linkStaysInside(const QString& linkPath, const QString& target)
{
    const auto link = safeComponents(linkPath);
    if (!link || target.isEmpty() || target.startsWith(u'/')) return false;
    // Resolve lexically from the link's own folder; the top-level folder is the floor.
    QStringList resolved = link->mid(0, link->size() - 1);
    for (const QString& part : target.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".") continue;
        if (part == u"..") {
            if (resolved.size() <= 1) return false;
            resolved.removeLast();
        } else {
            resolved.append(part);
        }
    }
    return !resolved.isEmpty() && resolved.first() == link->first();
}

bool unpack(const QString& archivePath, const QString& destination)
{
    std::unique_ptr<archive, ReadDeleter> reader(archive_read_new());
    archive_read_support_format_zip(reader.get());
    const QByteArray source = QFile::encodeName(archivePath);
    if (archive_read_open_filename(reader.get(), source.constData(), 64 * 1024) != ARCHIVE_OK) return false;

    std::unique_ptr<archive, ArchiveDeleter> disk(archive_write_disk_new());
    // The destination prefix makes every path absolute, so absolute member paths are refused by our own check
    // below; the library refuses ".." and any write through a link on disk.
    archive_write_disk_set_options(
        disk.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                        ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_NO_OVERWRITE);
    const QString root = QDir(destination).absolutePath();
    bool ok = true;
    for (;;) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) break;
        if (status < ARCHIVE_WARN) {
            ok = false;
            break;
        }
        const QString path =
            QString::fromUtf8(archive_entry_pathname_utf8(entry) ? archive_entry_pathname_utf8(entry)
                                                                 : archive_entry_pathname(entry));
        const auto parts = safeComponents(path);
        const mode_t type = archive_entry_filetype(entry);
        if (!parts || archive_entry_hardlink(entry) ||
            (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK)) {
            ok = false;
            break;
        }
        if (type == AE_IFLNK) {
            const char* target = archive_entry_symlink(entry);
            if (!target || !linkStaysInside(path, QString::fromUtf8(target))) {
                ok = false;
                break;
            }
        }
        const QByteArray full = QFile::encodeName(root + u'/' + parts->join(u'/'));
        archive_entry_set_pathname(entry, full.constData());
        if (archive_write_header(disk.get(), entry) != ARCHIVE_OK) {
            ok = false;
            break;
        }
        if (type == AE_IFREG) {
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            int read = ARCHIVE_OK;
            while ((read = archive_read_data_block(reader.get(), &block, &size, &offset)) == ARCHIVE_OK) {
                if (archive_write_data_block(disk.get(), block, size, offset) != ARCHIVE_OK) {
                    read = ARCHIVE_FATAL;
                    break;
                }
            }
            if (read != ARCHIVE_EOF) {
                ok = false;
                break;
            }
        }
        if (archive_write_finish_entry(disk.get()) != ARCHIVE_OK) {
            ok = false;
            break;
        }
    }
    if (archive_write_close(disk.get()) != ARCHIVE_OK) ok = false;
    return ok;
}

}  // namespace vireko::UpdateArchive
