// The closest existing folder at or above a path.
#include "core/model/NearestFolder.h"

#include <QDir>
#include <QFileInfo>

namespace vireko {

QString nearestExistingFolder(const QString& path)
{
    QString current = QDir::cleanPath(QDir::current().absoluteFilePath(path.isEmpty() ? QStringLiteral("/") : path));
    while (current != QLatin1String("/")) {
        if (QFileInfo(current).isDir()) return current;
        const qsizetype slash = current.lastIndexOf(QLatin1Char('/'));
        current = slash <= 0 ? QStringLiteral("/") : current.left(slash);
    }
    return current;
}

}  // namespace vireko
