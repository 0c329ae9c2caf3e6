// One thing on the shelf and its earlier files, with their stored JSON forms.
#pragma once

#include "core/model/Date.h"
#include "core/model/ShelfItemKind.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace vireko {

struct ItemVersion {
    QUrl fileURL;
    Date createdAt;
    std::optional<QString> promptID;
    std::optional<qint64> width;
    std::optional<qint64> height;

    bool operator==(const ItemVersion&) const = default;

    // Nothing when a date is not finite (it cannot be stored).
    std::optional<QJsonObject> toJson() const;
    static std::optional<ItemVersion> fromJson(const QJsonValue& value);
};

struct ShelfItem {
    QString id;
    ShelfItemKind kind = ShelfItemKind::file;
    std::optional<QUrl> fileURL;
    std::optional<QUrl> remoteURL;
    std::optional<QString> sourcePath;
    QString title;
    QString sessionID;
    std::optional<QString> promptID;
    SourceSet sourceKinds;
    Date createdAt;
    std::optional<Date> seenAt;
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<QString> captureID;
    std::optional<QList<ItemVersion>> versions;

    bool operator==(const ShelfItem&) const = default;

    bool isUnread() const { return !seenAt.has_value(); }
    // The current file as a version; nothing when the item has no local file.
    std::optional<ItemVersion> current() const;
    // Stored versions in order, then the current file when there is one.
    QList<ItemVersion> allVersions() const;
    // Stored versions plus one: the current file always counts.
    qsizetype versionCount() const;

    std::optional<QJsonObject> toJson() const;
    static std::optional<ShelfItem> fromJson(const QJsonValue& value);
};

size_t qHash(const ItemVersion& version, size_t seed = 0);
size_t qHash(const ShelfItem& item, size_t seed = 0);

}  // namespace vireko
