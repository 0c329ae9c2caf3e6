// The update archive: a zip of one install folder, written by the release tool and unpacked by the updater.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace vireko::UpdateArchive {

// One archive member as it is written, stored verbatim (the writer never cleans a path).
struct Member {
    enum class Type { file, directory, symlink };

    QString path;
    Type type = Type::file;
    uint mode = 0644;
    QByteArray data;  // files
    QString target;   // links

    static Member file(const QString& path, const QByteArray& data, uint mode = 0644)
    {
        return {path, Type::file, mode, data, {}};
    }
    static Member directory(const QString& path, uint mode = 0755)
    {
        return {path, Type::directory, mode, {}, {}};
    }
    static Member symlink(const QString& path, const QString& target)
    {
        return {path, Type::symlink, 0777, {}, target};
    }
};

// A zip of the members in order; nothing when the archive library refuses one.
std::optional<QByteArray> zip(const QList<Member>& members);
// The members of `folder` and everything below it, under the archive path `top`.
std::optional<QList<Member>> folderMembers(const QString& folder, const QString& top);
// A zip of `folder` under its own name: every entry below it, links kept as links.
std::optional<QByteArray> zipFolder(const QString& folder);

// Unpacks the zip at `archivePath` into the existing folder `destination`, keeping permission bits.
// Refuses the whole archive (returning false, possibly after writing some members) when a member has an
// absolute path or a ".." component, would be written through a link, is a link whose target leaves the
// member's top-level folder, or is neither a file, a folder nor a link.
bool unpack(const QString& archivePath, const QString& destination);

// Whether a link stored at `linkPath` (relative to the archive root) with `target` stays inside the
// top-level folder of `linkPath`.
bool linkStaysInside(const QString& linkPath, const QString& target);

}  // namespace vireko::UpdateArchive
