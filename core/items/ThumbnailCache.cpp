// The least-recently-used thumbnail memory.
#include "core/items/ThumbnailCache.h"

namespace vireko {

ThumbnailCache::ThumbnailCache(qsizetype countLimit, qint64 costLimit)
    : countLimit_(countLimit), costLimit_(costLimit)
{
}

Thumbnail ThumbnailCache::find(const QString& key)
{
    std::lock_guard lock(mutex_);
    const auto found = index_.constFind(key);
    if (found == index_.constEnd()) return nullptr;
    // Moves the node to the front without copying it. List iterators stay valid through a splice,
    // so index_ needs no update.
    order_.splice(order_.begin(), order_, *found);
    return order_.front().image;
}

bool ThumbnailCache::contains(const QString& key) const
{
    // Leaves the order alone: asking is not a use.
    std::lock_guard lock(mutex_);
    return index_.contains(key);
}

void ThumbnailCache::insert(const QString& key, Thumbnail image, qint64 cost)
{
    if (!image) return;
    std::lock_guard lock(mutex_);
    // The old entry goes first, cost included; otherwise its bytes would count twice and its node
    // would stay in the list with no key leading to it.
    if (const auto found = index_.constFind(key); found != index_.constEnd()) {
        cost_ -= (*found)->cost;
        order_.erase(*found);
        index_.erase(found);
    }
    order_.push_front(Entry{key, std::move(image), cost});
    index_.insert(key, order_.begin());
    cost_ += cost;
    evictLocked();
}

void ThumbnailCache::evictLocked()
{
    // The newest entry is at the front and the loop stops at one. With a count limit of 2, a third
    // insert drops the entry unused for longest.
    while (order_.size() > 1 && (qsizetype(order_.size()) > countLimit_ || cost_ > costLimit_)) {
        const Entry& last = order_.back();
        cost_ -= last.cost;
        // Must come before pop_back(), as `last` refers into the node that it destroys.
        index_.remove(last.key);
        order_.pop_back();
    }
}

void ThumbnailCache::clear()
{
    std::lock_guard lock(mutex_);
    order_.clear();
    index_.clear();
    cost_ = 0;
}

qsizetype ThumbnailCache::count() const
{
    std::lock_guard lock(mutex_);
    return qsizetype(order_.size());
}

qint64 ThumbnailCache::totalCost() const
{
    std::lock_guard lock(mutex_);
    return cost_;
}

}  // namespace vireko
