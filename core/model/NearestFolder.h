// The closest existing folder at or above a path: where a folder picker opens for a start that is gone.
#pragma once

#include <QString>

namespace vireko {

// The path itself when it is a directory; else each parent in turn; "/" at worst. A relative path is taken
// against the current folder.
QString nearestExistingFolder(const QString& path);

}  // namespace vireko
