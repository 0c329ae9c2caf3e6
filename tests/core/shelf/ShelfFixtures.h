// Small builders of items, sessions and snapshots shared by the shelf logic tests.
#pragma once

#include "core/model/Session.h"
#include "core/model/ShelfItem.h"
#include "core/store/Snapshot.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vireko::test {

// An unread item of kind `image` made at `at` seconds.
ShelfItem item(const QString& id, const QString& sessionID, double at);
// A file found in a watched folder (sources exactly {folder}).
ShelfItem folderItem(const QString& id, const QString& root, const QString& sourcePath, double at);
Session session(const QString& id, std::optional<QString> cwd, double lastActive);
Session watchedFolder(const QString& path, double lastActive = 0);

// Reads a stored-form snapshot: an object with the lists "items", "sessions", "prompts" and "hidden".
Snapshot readSnapshot(const QString& path);

QStringList idsOf(const QList<ShelfItem>& items);

}  // namespace vireko::test
