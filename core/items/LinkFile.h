// The file a remote-only item is dragged out as: a desktop-entry link ("Type=Link", "URL=") that file
// managers show as a shortcut to the address.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace vireko::LinkFile {

// The file name shown after the drop: the title with "/", ":" and NUL as "-", a leading "." as "_", and
// ".desktop"; the id's form when the title leaves nothing.
QString fileName(const QString& title, const QString& id);
// A desktop-entry value: backslash, newline, tab and carriage return escaped.
QString escapeValue(const QString& value);
// The file's bytes; nothing for an address that is not https.
std::optional<QByteArray> contents(const QString& title, const QUrl& url);
// Writes the link for the item into its own folder under `itemsDir` ("links/<id>"), so that items of one
// title never share a file. Identical bytes already there are left as they are. The path, or nothing.
std::optional<QString> write(const QString& itemsDir, const QString& id, const QString& title,
                             const QUrl& url);

}  // namespace vireko::LinkFile

namespace vireko {

struct ShelfItem;

// What dragging an item out hands over: its local file when usable, else the file it was found at, else a
// link file for its https address; nothing when none applies.
std::optional<QString> dragOutPath(const ShelfItem& item, const QString& itemsDir);
// Something is there, it is no folder, and it can be read.
bool isUsableFile(const QString& path);

}  // namespace vireko
