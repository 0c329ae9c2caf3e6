// The process-wide memory of decoded item thumbnails: least recently used entries go first once the count or
// the estimated pixel bytes pass their limits. Safe to use from any thread.
#pragma once

#include "core/engine/ImageProbe.h"

#include <QHash>
#include <QString>
#include <list>
#include <memory>
#include <mutex>

namespace vireko {

using Thumbnail = std::shared_ptr<const ImageProbe::Image>;

class ThumbnailCache {
public:
    static constexpr qsizetype defaultCountLimit = 600;
    static constexpr qint64 defaultCostLimit = 134'217'728;  // 128 MiB

    explicit ThumbnailCache(qsizetype countLimit = defaultCountLimit, qint64 costLimit = defaultCostLimit);

    // A hit counts as a use.
    Thumbnail find(const QString& key);
    bool contains(const QString& key) const;
    // Replaces an entry under the same key; the newest entry stays even when it alone is over the cost limit.
    void insert(const QString& key, Thumbnail image, qint64 cost);
    void clear();

    qsizetype count() const;
    qint64 totalCost() const;

private:
    struct Entry {
        QString key;
        Thumbnail image;
        qint64 cost = 0;
    };
    void evictLocked();

    const qsizetype countLimit_;
    const qint64 costLimit_;
    mutable std::mutex mutex_;
    // Most recently used first.
    std::list<Entry> order_;
    QHash<QString, std::list<Entry>::iterator> index_;
    qint64 cost_ = 0;
};

}  // namespace vireko
