#include "app/platform/DesktopWorkspace.h"

#include "core/model/Log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

using namespace Qt::StringLiterals;

namespace vireko {

bool DesktopWorkspace::mayOpen(const QUrl& url)
{
    if (!url.isValid()) return false;
    if (url.isLocalFile()) return !url.toLocalFile().isEmpty();
    return url.scheme().compare(u"https"_s, Qt::CaseInsensitive) == 0 && !url.host().isEmpty();
}

bool DesktopWorkspace::open(const QUrl& url)
{
    if (!mayOpen(url)) {
        Log::write(Log::Category::app, Log::Level::info, u"refused to open an address of scheme %1"_s,
                   {Log::pub(url.scheme())});
        return false;
    }
    return QDesktopServices::openUrl(url);
}

void DesktopWorkspace::reveal(const QString& path)
{
    const QUrl file = QUrl::fromLocalFile(path);
    QDBusMessage call =
        QDBusMessage::createMethodCall(u"org.freedesktop.FileManager1"_s, u"/org/freedesktop/FileManager1"_s,
                                       u"org.freedesktop.FileManager1"_s, u"ShowItems"_s);
    call << QStringList{file.toString(QUrl::FullyEncoded)} << QString();
    const QDBusConnection bus = bus_ ? *bus_ : QDBusConnection::sessionBus();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [path](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         if (!w->isError()) return;
                         // No file manager on the bus: its folder is the next best thing.
                         QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
                     });
}

int DesktopWorkspace::moveToTrash(const QStringList& paths)
{
    int moved = 0;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.exists() || info.isDir()) continue;
        QFile file(path);
        if (file.moveToTrash())
            ++moved;
        else
            Log::write(Log::Category::app, Log::Level::error, u"could not move %1 to the trash: %2"_s,
                       {Log::priv(path), Log::pub(file.errorString())});
    }
    return moved;
}

void DesktopWorkspace::trash(const QStringList& paths)
{
    if (paths.isEmpty()) return;
    QThreadPool::globalInstance()->start([paths] { moveToTrash(paths); });
}

bool DesktopWorkspace::exists(const QString& path) const
{
    return QFileInfo::exists(path);
}

bool DesktopWorkspace::isReadableFile(const QString& path) const
{
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

}  // namespace vireko
