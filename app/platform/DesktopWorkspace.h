// The desktop's hand-offs for the shelf: opening addresses, showing files in the file manager, the trash.
#pragma once

#include "core/shelf/ShelfPorts.h"

#include <QDBusConnection>
#include <QString>
#include <QUrl>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <optional>

namespace vireko {

class DesktopWorkspace final : public Workspace {
public:
    // What the user is told when the desktop could not open or show something.
    using Tell = std::function<void(const QString& text)>;

    // The file manager is asked over `bus`, the session bus unless a test gives another; failures are told
    // through `tell`, the desktop's notices unless a test gives another.
    explicit DesktopWorkspace(std::optional<QDBusConnection> bus = std::nullopt, Tell tell = {});

    // Only https addresses and local files go to the desktop's opener, which would dispatch any scheme.
    // False, and the user told, when no opener started; an opener that fails later is told too.
    bool open(const QUrl& url, const QString& name) override;
    // Named by its file or host.
    bool open(const QUrl& url) { return open(url, {}); }
    // Asks the file manager over the session bus to select the file, or opens its folder when no file
    // manager answers; the user is told when neither works.
    void reveal(const QString& path) override;
    // On a worker thread: a slow mount does not hold up the shelf. Missing paths and folders are skipped.
    void trash(const QStringList& paths) override;
    // Waits up to `timeoutMs` for the moves started so far, as the program ends; false when some still run.
    bool finishTrash(int timeoutMs);
    bool exists(const QString& path) const override;
    bool isReadableFile(const QString& path) const override;

    // The moves themselves, on the calling thread; what failed is logged. Returns how many were moved.
    static int moveToTrash(const QStringList& paths);
    // Whether the address may be handed to the desktop's opener.
    static bool mayOpen(const QUrl& url);

    // The texts told when opening or showing `name` failed.
    static QString openFailedText(const QString& name);
    static QString revealFailedText(const QString& name);

private:
    std::optional<QDBusConnection> bus_;
    Tell tell_;
    // The moves' own threads, made with the first move.
    std::unique_ptr<QThreadPool> movers_;
};

}  // namespace vireko
