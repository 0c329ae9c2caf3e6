// The preview's rule for what an HTML page may load.
#include "core/preview/HtmlAccess.h"

#include <QDir>
#include <QFileInfo>

namespace vireko {

bool htmlMayLoad(const QUrl& page, const QUrl& request)
{
    if (!page.isLocalFile() || !request.isLocalFile() || !request.host().isEmpty()) return false;
    const QString pagePath = QDir::cleanPath(page.toLocalFile());
    // "..", "." and doubled slashes are resolved before the comparison; a link out of the folder stays out.
    const QString wanted = QDir::cleanPath(request.toLocalFile());
    if (wanted == pagePath) return true;
    QString folder = QFileInfo(pagePath).path();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    if (!wanted.startsWith(folder)) return false;
    // A symbolic link inside the folder may still point elsewhere.
    const QFileInfo target(wanted);
    if (!target.exists()) return true;  // nothing to read; the engine reports it missing
    const QString real = target.canonicalFilePath();
    QString realFolder = QFileInfo(QFileInfo(pagePath).path()).canonicalFilePath();
    if (!realFolder.endsWith(QLatin1Char('/'))) realFolder += QLatin1Char('/');
    return real.startsWith(realFolder);
}

}  // namespace vireko
