// Recognising a watched-folder file again: the same file at the same path, or one given a new name or place.
#pragma once

#include "core/model/Date.h"
#include "core/model/ShelfItem.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace vireko::FolderIdentity {

// key + "~f" + the first 16 hex digits of the SHA-256 of the path's UTF-8 bytes.
QString itemID(const QString& key, const QString& path);
// Seen only in a watched folder: the sources are exactly {folder}.
bool isFolderOnly(const ShelfItem& item);
// The first item that already is this file at this path.
std::optional<ShelfItem> sameFile(const QString& key, const QString& path, const QList<ShelfItem>& items);
// The newest folder-only item with these bytes whose recorded path no longer exists (the earlier in
// `items` on equal times).
std::optional<ShelfItem> moved(const QString& key, const QString& path, const QList<ShelfItem>& items,
                               const std::function<bool(const QString&)>& fileExists);
// The item moved to `path`: a new name in the same folder of the same session keeps its session, times
// and seen state; a move elsewhere takes the given session, creation and seen times and loses its prompt.
ShelfItem relocated(const ShelfItem& item, const QString& path, const QString& sessionID, Date createdAt,
                    std::optional<Date> seenAt);
// sessionID + "|" + the folder of the source path, for folder-only items; nothing for the rest.
std::optional<QString> folderKey(const ShelfItem& item);

}  // namespace vireko::FolderIdentity
