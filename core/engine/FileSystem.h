// Small, failure-absorbing file-system readers for the capture side: folder listings and file properties.
#pragma once

#include "core/model/Date.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace vireko::fs {

// The platform's distant past: earlier than any real file date.
inline constexpr Date distantPast{-63114076800.0};

struct FileInfo {
    bool isRegular = false;
    bool isDirectory = false;
    bool isSymlink = false;
    qint64 size = 0;
    std::optional<Date> modified;
    std::optional<Date> created;  // the birth time, where the file system keeps one
    std::optional<Date> changed;  // the last change of the file's entry or status (a link, a move, chmod)
    unsigned ownerID = 0;
    unsigned mode = 0;  // permission bits
};

// Properties of a path; `followLinks` false examines a link itself. Nothing when it cannot be examined.
std::optional<FileInfo> info(const QString& path, bool followLinks = false);

// The names in a folder, in the order the file system lists them, without "." and "..". Names that are
// not valid UTF-8 cannot be stored faithfully and are left out. Nothing when the folder cannot be listed.
std::optional<QStringList> listNames(const QString& folder, bool skipHidden = false);

// A directory (not a link to one) owned by the current user that neither group nor others may write.
bool isPrivateDirectory(const QString& path);

bool exists(const QString& path);

// The last path component, and the path without it ("/a" gives "/", a bare name gives "").
QString lastComponent(const QString& path);
QString parentPath(const QString& path);
// The extension of the last component (text after its last "."), empty when it has none.
QString extension(const QString& path);
QString join(const QString& folder, const QString& name);

}  // namespace vireko::fs
