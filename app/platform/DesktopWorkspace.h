// The desktop's hand-offs for the shelf: opening addresses, showing files in the file manager, the trash.
#pragma once

#include "core/shelf/ShelfPorts.h"

#include <QDBusConnection>
#include <QString>
#include <QUrl>
#include <optional>

namespace vireko {

class DesktopWorkspace final : public Workspace {
public:
    // The file manager is asked over `bus`, the session bus unless a test gives another.
    explicit DesktopWorkspace(std::optional<QDBusConnection> bus = std::nullopt) : bus_(std::move(bus)) {}

    // Only https addresses and local files go to the desktop's opener, which would dispatch any scheme.
    bool open(const QUrl& url) override;
    // Asks the file manager over the session bus to select the file, or opens its folder when no file
    // manager answers.
    void reveal(const QString& path) override;
    // On a worker thread: a slow mount does not hold up the shelf. Missing paths and folders are skipped.
    void trash(const QStringList& paths) override;
    bool exists(const QString& path) const override;
    bool isReadableFile(const QString& path) const override;

    // The moves themselves, on the calling thread; what failed is logged. Returns how many were moved.
    static int moveToTrash(const QStringList& paths);
    // Whether the address may be handed to the desktop's opener.
    static bool mayOpen(const QUrl& url);

private:
    std::optional<QDBusConnection> bus_;
};

}  // namespace vireko
