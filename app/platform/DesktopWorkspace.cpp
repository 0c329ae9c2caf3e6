/*
 * Opens addresses, shows files in the file manager and moves files to the trash, telling the user
 * when opening or showing fails; a failed move is only logged. Opening passes a check of the
 * address and then goes to the desktop's opener; showing asks the file manager over D-Bus and
 * falls back to opening the folder. Both finish later on the event loop, so their callbacks hold
 * copies of the text and the teller instead of this object. Trashing runs on a worker thread, and
 * finishTrash() waits for what trash() has queued.
 */
#include "app/platform/DesktopWorkspace.h"

#include "app/platform/DesktopNotices.h"
#include "app/platform/DesktopOpener.h"
#include "core/model/Log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

using namespace Qt::StringLiterals;

namespace vireko {

namespace {

// How the user knows the thing: a file by its name, an address by its host.
QString shownName(const QUrl& url)
{
    if (url.isLocalFile()) return QFileInfo(url.toLocalFile()).fileName();
    return url.host();
}

}  // namespace

DesktopWorkspace::DesktopWorkspace(std::optional<QDBusConnection> bus, Tell tell)
    : bus_(std::move(bus)), tell_(std::move(tell))
{
    // Filled in here so that the calls below can use tell_ without testing it for empty.
    if (!tell_) tell_ = [](const QString& text) { DesktopNotices::standard().tell(text); };
}

QString DesktopWorkspace::openFailedText(const QString& name)
{
    return u"Vireko couldn't open \u201c%1\u201d: no application on this desktop opens it."_s.arg(name);
}

QString DesktopWorkspace::revealFailedText(const QString& name)
{
    return u"Vireko couldn't show \u201c%1\u201d in your file manager: no file manager answered."_s.arg(name);
}

bool DesktopWorkspace::mayOpen(const QUrl& url)
{
    if (!url.isValid()) return false;
    if (url.isLocalFile()) return !url.toLocalFile().isEmpty();
    return url.scheme().compare(u"https"_s, Qt::CaseInsensitive) == 0 && !url.host().isEmpty();
}

bool DesktopWorkspace::open(const QUrl& url, const QString& name)
{
    if (!mayOpen(url)) {
        Log::write(Log::Category::app, Log::Level::info, u"refused to open an address of scheme %1"_s,
                   {Log::pub(url.scheme())});
        return false;
    }
    const QString text = openFailedText(name.isEmpty() ? shownName(url) : name);
    const Tell tell = tell_;
    // True means only that the opener started; its failure comes later through the callback. When
    // it cannot start, the callback never runs, so the notice after this is the only one.
    if (DesktopOpener::open(url, [tell, text](bool opened) {
            if (!opened) tell(text);
        }))
        return true;
    tell(text);
    return false;
}

void DesktopWorkspace::reveal(const QString& path)
{
    // Without a file manager, the file's folder is the next best thing; without an opener, the user is told.
    const auto openFolder = [path, tell = tell_] {
        const QString text = revealFailedText(QFileInfo(path).fileName());
        const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
        if (!DesktopOpener::open(folder, [tell, text](bool opened) {
                if (!opened) tell(text);
            }))
            tell(text);
    };
    const QDBusConnection bus = bus_ ? *bus_ : QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder();
        return;
    }
    const QUrl file = QUrl::fromLocalFile(path);
    QDBusMessage call =
        QDBusMessage::createMethodCall(u"org.freedesktop.FileManager1"_s, u"/org/freedesktop/FileManager1"_s,
                                       u"org.freedesktop.FileManager1"_s, u"ShowItems"_s);
    call << QStringList{file.toString(QUrl::FullyEncoded)} << QString();
    // The watcher has no parent; its handler deletes it once the reply or an error is in.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [openFolder](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         if (w->isError()) openFolder();
                     });
}

int DesktopWorkspace::moveToTrash(const QStringList& paths)
{
    int moved = 0;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // Folders and missing paths are passed over without a log line and not counted: a file, a
        // folder and a missing path give at most 1.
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
    if (!movers_) {
        movers_ = std::make_unique<QThreadPool>();
        // A single thread runs the batches one after another, in the order of the trash() calls.
        movers_->setMaxThreadCount(1);
    }
    movers_->start([paths] { moveToTrash(paths); });
}

bool DesktopWorkspace::finishTrash(int timeoutMs)
{
    // True when nothing was ever queued or all batches ended in time; false on a timeout, with
    // work still going on.
    return !movers_ || movers_->waitForDone(timeoutMs);
}

bool DesktopWorkspace::exists(const QString& path) const
{
    return QFileInfo::exists(path);
}

bool DesktopWorkspace::isReadableFile(const QString& path) const
{
    // isFile() keeps out folders, which can be readable too.
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

}  // namespace vireko
