// Decoded item thumbnails for the shelf's tiles: the stored thumbnail when it is big enough, else the item's
// own file, else the page helper or the desktop's thumbnail programs (written back as the stored thumbnail),
// else nothing and the tile shows its kind symbol. Loads run off the caller's thread; requests for one key
// share one load.
#pragma once

#include "core/display/Geometry.h"
#include "core/items/ThumbnailCache.h"
#include "core/model/ShelfItem.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace vireko {

class DesktopThumbnailers;
class PageThumbnailHelper;

// The ways a thumbnail is made; the application uses libvips and the desktop's programs, tests count calls.
class ThumbnailProviders {
public:
    virtual ~ThumbnailProviders() = default;
    // The file's picture, at most `maxPixel` on its longer side; nothing below `minimumSide` (when above 0).
    virtual std::optional<ImageProbe::Image> decode(const QString& path, qint64 maxPixel,
                                                    qint64 minimumSide) = 0;
    // A picture from the desktop's thumbnail programs for a file the decoder does not read.
    virtual std::optional<ImageProbe::Image> external(const QString& path, qint64 side) = 0;
    virtual bool writeBack(const ImageProbe::Image& image, const QString& path) = 0;
};

// libvips, then the page thumbnail helper for pages, text and video, then the registered thumbnail programs.
class SystemThumbnailProviders : public ThumbnailProviders {
public:
    explicit SystemThumbnailProviders(std::shared_ptr<const DesktopThumbnailers> programs,
                                      std::shared_ptr<const PageThumbnailHelper> pages = {});
    std::optional<ImageProbe::Image> decode(const QString& path, qint64 maxPixel,
                                            qint64 minimumSide) override;
    std::optional<ImageProbe::Image> external(const QString& path, qint64 side) override;
    bool writeBack(const ImageProbe::Image& image, const QString& path) override;

private:
    std::shared_ptr<const DesktopThumbnailers> programs_;
    std::shared_ptr<const PageThumbnailHelper> pages_;
};

struct ThumbnailRequest {
    ShelfItem item;
    QString thumbPath;  // the item's stored thumbnail; the file may be missing
    double side = 0;    // pixel side, Thumbnailer::pixels()
};

class Thumbnailer {
public:
    // A caller's interest in a load; cancelling it means its callback never runs.
    class Ticket {
    public:
        void cancel() { cancelled_->store(true); }
        bool isCancelled() const { return cancelled_->load(); }

    private:
        friend class Thumbnailer;
        std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
    };

    // Threads at most: decoders are light, thumbnail programs are processes. The programs run on threads of
    // their own (`programThreads`), so that a slow one never holds up pictures that only need decoding.
    explicit Thumbnailer(std::shared_ptr<ThumbnailProviders> providers, int threads = 2,
                         qsizetype countLimit = ThumbnailCache::defaultCountLimit,
                         qint64 costLimit = ThumbnailCache::defaultCostLimit, int programThreads = 2);
    ~Thumbnailer();
    Thumbnailer(const Thumbnailer&) = delete;
    Thumbnailer& operator=(const Thumbnailer&) = delete;

    // The process's loader, with the system's providers; made on first use.
    static Thumbnailer& shared();

    // Twice the longer side of a view size in points, not rounded.
    static double pixels(Size viewSize);
    // "<id>@<whole pixels>".
    static QString key(const QString& id, double side);
    // Four bytes a pixel of the larger of the picture and the square of the side.
    static qint64 cost(const ImageProbe::Image& image, double side);

    Thumbnail cached(const QString& id, double side);
    ThumbnailCache& cache() { return cache_; }

    // The whole chain, on the calling thread; `cancelled` is asked before a thumbnail program is started.
    // The result is not cached.
    std::optional<ImageProbe::Image> load(const ThumbnailRequest& request,
                                          const std::function<bool()>& cancelled = {});

    // Starts a load, or joins the one running for the same key. `done` runs on the application's thread
    // (where `context` lives) with the picture (null when none could be made), unless the ticket was
    // cancelled or `context` is gone. A successful picture is in the cache before `done` runs.
    std::shared_ptr<Ticket> request(const ThumbnailRequest& request, QObject* context,
                                    std::function<void(Thumbnail)> done);

    // Warms the cache for items that have a stored thumbnail file; nothing is started for the rest.
    void prefetch(const QList<ShelfItem>& items, Size viewSize,
                  const std::function<QString(const QString&)>& thumbPath);

    // Blocks until every load and write-back has finished (tests and shutdown).
    void waitForDone();

private:
    struct Waiter {
        std::shared_ptr<Ticket> ticket;
        QPointer<QObject> context;
        std::function<void(Thumbnail)> done;
    };
    struct Job {
        std::vector<Waiter> waiters;
    };
    // Remembers files no program could thumbnail, by path, change time, size and side, so that a tile made
    // again does not start the programs again until the file changes.
    QString failureKey(const QString& path, qint64 side) const;
    void run(const QString& key, const ThumbnailRequest& request, bool warm);
    // The steps that only read files; `needsProgram` is set when the desktop's programs must be asked.
    std::optional<ImageProbe::Image> decodeSteps(const ThumbnailRequest& request,
                                                 const std::function<bool()>& cancelled, bool& needsProgram);
    std::optional<ImageProbe::Image> programStep(const ThumbnailRequest& request,
                                                 const std::function<bool()>& cancelled);
    // Keeps a made picture as the item's stored thumbnail, off the loading threads.
    void writeBack(const ImageProbe::Image& image, const QString& file, const QString& target);
    // Caches the picture and hands it to the key's callers.
    void finish(const QString& key, const ThumbnailRequest& request, std::optional<ImageProbe::Image> image);
    // Adds the waiter to the key's load; true when there was none and the caller must start it.
    bool join(const QString& key, std::optional<Waiter> waiter);
    bool allCancelled(const QString& key);

    std::shared_ptr<ThumbnailProviders> providers_;
    ThumbnailCache cache_;
    QThreadPool pool_;
    QThreadPool programs_;
    QThreadPool writers_;
    std::mutex mutex_;
    QHash<QString, std::shared_ptr<Job>> jobs_;
    QSet<QString> failures_;
};

}  // namespace vireko
