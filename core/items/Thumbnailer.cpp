// The thumbnail loader: its chain of sources, its shared loads and its cache.
#include "core/items/Thumbnailer.h"

#include "core/items/DesktopThumbnailers.h"
#include "core/items/PageThumbnailHelper.h"

#include <QDateTime>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vireko {

SystemThumbnailProviders::SystemThumbnailProviders(std::shared_ptr<const DesktopThumbnailers> programs,
                                                   std::shared_ptr<const PageThumbnailHelper> pages)
    : programs_(std::move(programs)), pages_(std::move(pages))
{
}

std::optional<ImageProbe::Image> SystemThumbnailProviders::decode(const QString& path, qint64 maxPixel,
                                                                  qint64 minimumSide)
{
    return ImageProbe::thumbnailAt(path, maxPixel, minimumSide);
}

std::optional<ImageProbe::Image> SystemThumbnailProviders::external(const QString& path, qint64 side)
{
    // The page helper goes first for the kinds it draws; when it fails, the desktop's programs
    // still get their try.
    if (pages_ && pages_->available() && PageThumbnailHelper::draws(path)) {
        if (auto image = pages_->thumbnail(path, side)) return image;
    }
    return programs_ ? programs_->thumbnail(path, side) : std::nullopt;
}

bool SystemThumbnailProviders::writeBack(const ImageProbe::Image& image, const QString& path)
{
    return ImageProbe::writeJPEG(image, path);
}

Thumbnailer::Thumbnailer(std::shared_ptr<ThumbnailProviders> providers, int threads, qsizetype countLimit,
                         qint64 costLimit, int programThreads)
    : providers_(std::move(providers)), cache_(countLimit, costLimit)
{
    // A pool needs at least one thread, or its loads would not run and their callers would wait
    // for good. The single writer thread makes the write-backs run one after another.
    pool_.setMaxThreadCount(std::max(1, threads));
    programs_.setMaxThreadCount(std::max(1, programThreads));
    writers_.setMaxThreadCount(1);
}

Thumbnailer::~Thumbnailer()
{
    // Tasks in the pools hold a bare `this`, so they must end before the members go.
    waitForDone();
}

Thumbnailer& Thumbnailer::shared()
{
    // Deliberately not deleted: its destructor would wait for running loads and programs when the
    // process exits.
    static Thumbnailer* instance = new Thumbnailer(std::make_shared<SystemThumbnailProviders>(
        std::make_shared<const DesktopThumbnailers>(), std::make_shared<const PageThumbnailHelper>()));
    return *instance;
}

double Thumbnailer::pixels(Size viewSize)
{
    // Twice the longer side of the view: 100 by 80 asks for 200.
    return 2 * std::max(viewSize.width, viewSize.height);
}

QString Thumbnailer::key(const QString& id, double side)
{
    // Rounded down, so sides of 200 and 200.9 share the entry "id@200"; a negative side counts as
    // 0.
    return id + u'@' + QString::number(qint64(std::floor(std::max(0.0, side))));
}

qint64 Thumbnailer::cost(const ImageProbe::Image& image, double side)
{
    // Four bytes a pixel, and at least the full square of the side: a 200 by 100 picture for side
    // 200 costs 160,000, not 80,000.
    const qint64 area = image.width * image.height;
    const auto square = qint64(std::floor(side * side));
    return 4 * std::max(area, square);
}

Thumbnail Thumbnailer::cached(const QString& id, double side)
{
    return cache_.find(key(id, side));
}

QString Thumbnailer::failureKey(const QString& path, qint64 side) const
{
    // Time and size are part of the key, so a changed file is tried again, and so is the same file
    // at another side.
    const QFileInfo info(path);
    return path + u'\n' + QString::number(info.lastModified().toMSecsSinceEpoch()) + u'\n' +
           QString::number(info.size()) + u'\n' + QString::number(side);
}

std::optional<ImageProbe::Image> Thumbnailer::load(const ThumbnailRequest& request,
                                                   const std::function<bool()>& cancelled)
{
    // Runs both steps in turn on the caller's thread, without the cache or the shared jobs. run()
    // takes the same steps but hands the second to a pool of its own.
    bool needsProgram = false;
    auto image = decodeSteps(request, cancelled, needsProgram);
    if (!needsProgram) return image;
    return programStep(request, cancelled);
}

namespace {

std::optional<QString> localFile(const ShelfItem& item)
{
    if (item.fileURL && item.fileURL->isLocalFile()) return item.fileURL->toLocalFile();
    return std::nullopt;
}

}  // namespace

std::optional<ImageProbe::Image> Thumbnailer::decodeSteps(const ThumbnailRequest& request,
                                                          const std::function<bool()>& cancelled,
                                                          bool& needsProgram)
{
    // Set only at the very end, so every earlier return is the final answer, with a picture or
    // without.
    needsProgram = false;
    const ShelfItem& item = request.item;
    // One rounds down and the other up: a side of 250.5 gives at most 250 and a minimum of 201.
    const auto maxPixel = qint64(std::floor(request.side));
    const auto minimum = qint64(std::ceil(0.8 * request.side));
    const std::optional<QString> local = localFile(item);

    // A published artifact is a web page: its file, if any, is not a picture of it.
    if (item.kind == ShelfItemKind::artifact) return std::nullopt;
    // An image may go on without a local file, as its stored thumbnail can still serve.
    if (item.kind != ShelfItemKind::image && !local) return std::nullopt;

    // The stored thumbnail is the cheapest source. It is decoded with the minimum side; when that
    // yields nothing, the file itself is next.
    if (!request.thumbPath.isEmpty() && QFileInfo::exists(request.thumbPath)) {
        if (auto image = providers_->decode(request.thumbPath, maxPixel, minimum)) return image;
    }
    if (!local) return std::nullopt;
    // Images end here: they neither go to a thumbnail program nor enter the list of failures.
    if (item.kind == ShelfItemKind::image) return providers_->decode(*local, maxPixel, 0);
    if (cancelled && cancelled()) return std::nullopt;
    {
        std::lock_guard lock(mutex_);
        // A program already failed on this very state of the file, so it is not started again for
        // each request.
        if (failures_.contains(failureKey(*local, maxPixel))) return std::nullopt;
    }
    // libvips reads a PDF's first page itself; other kinds go to the desktop's programs.
    if (item.kind == ShelfItemKind::pdf) {
        // A PDF that cannot be decoded here is not given up; it goes on to the programs like the
        // other kinds.
        if (auto image = providers_->decode(*local, maxPixel, 0)) {
            writeBack(*image, *local, request.thumbPath);
            return image;
        }
    }
    needsProgram = true;
    return std::nullopt;
}

std::optional<ImageProbe::Image> Thumbnailer::programStep(const ThumbnailRequest& request,
                                                          const std::function<bool()>& cancelled)
{
    const std::optional<QString> local = localFile(request.item);
    // Asked again because the request may have waited in the queue of programs_ since
    // decodeSteps(). Leaving here records no failure, so a cancelled load can be tried later.
    if (!local || (cancelled && cancelled())) return std::nullopt;
    const auto maxPixel = qint64(std::floor(request.side));
    auto image = providers_->external(*local, maxPixel);
    if (!image) {
        std::lock_guard lock(mutex_);
        // Remembered only after a real attempt; decodeSteps() looks it up before asking for a
        // program.
        failures_.insert(failureKey(*local, maxPixel));
        return std::nullopt;
    }
    writeBack(*image, *local, request.thumbPath);
    return image;
}

void Thumbnailer::writeBack(const ImageProbe::Image& image, const QString& file, const QString& target)
{
    // An empty target means there is nowhere to keep the picture.
    if (target.isEmpty()) return;
    // Written off the loading threads at a low priority; the picture is returned at once.
    writers_.start([providers = providers_, picture = image, file, target] {
        QThread::currentThread()->setPriority(QThread::LowPriority);
        // Only while the file is still there: a thumbnail of a deleted file would outlive it.
        if (QFileInfo::exists(file)) providers->writeBack(picture, target);
    });
}

bool Thumbnailer::allCancelled(const QString& key)
{
    std::lock_guard lock(mutex_);
    const auto job = jobs_.value(key);
    // No job under the key means that nobody is waiting any more.
    if (!job) return true;
    // Also true for a job without waiters, as prefetch() creates. A waiter whose context is gone
    // counts as cancelled.
    return std::all_of(job->waiters.begin(), job->waiters.end(),
                       [](const Waiter& waiter) { return waiter.ticket->isCancelled() || !waiter.context; });
}

// Does not look in the cache; cached() does. The returned ticket lets the caller cancel its own
// wait without stopping the load for others under the same key.
std::shared_ptr<Thumbnailer::Ticket> Thumbnailer::request(const ThumbnailRequest& request, QObject* context,
                                                          std::function<void(Thumbnail)> done)
{
    auto ticket = std::make_shared<Ticket>();
    const QString k = key(request.item.id, request.side);
    // Only the caller that creates the job starts a load. Later ones are added to its waiters and
    // get the result of the first one's request.
    if (join(k, Waiter{ticket, QPointer<QObject>(context), std::move(done)}))
        pool_.start([this, k, request] { run(k, request, false); });
    return ticket;
}

void Thumbnailer::run(const QString& key, const ThumbnailRequest& request, bool warm)
{
    // A warming load runs its decoding steps even with nobody waiting; a thumbnail program only starts
    // while some caller still wants the picture.
    const auto cancelled = [this, key] { return allCancelled(key); };
    std::optional<ImageProbe::Image> image;
    bool needsProgram = false;
    if (warm || !allCancelled(key)) image = decodeSteps(request, cancelled, needsProgram);
    if (needsProgram) {
        // In a separate pool, so slow programs do not hold up the decoding threads. The job stays
        // in jobs_ meanwhile, and new callers can still join it.
        programs_.start([this, key, request, cancelled] { finish(key, request, programStep(request, cancelled)); });
        return;
    }
    finish(key, request, std::move(image));
}

void Thumbnailer::finish(const QString& key, const ThumbnailRequest& request,
                         std::optional<ImageProbe::Image> image)
{
    Thumbnail picture;
    if (image) {
        // Worked out before the picture is moved from on the next line.
        const qint64 itemCost = cost(*image, request.side);
        picture = std::make_shared<const ImageProbe::Image>(std::move(*image));
        // Cached before the job is removed. The other way round there would be a moment when a
        // caller finds neither the picture nor a load to join, and starts the work again.
        cache_.insert(key, picture, itemCost);
    }
    std::shared_ptr<Job> job;
    {
        std::lock_guard lock(mutex_);
        // Waiters are added only under this lock and to a job still in the table, so once it is
        // taken out the list can be walked without the lock.
        job = jobs_.take(key);
    }
    if (!job) return;
    for (Waiter& waiter : job->waiters) {
        // A failed load is delivered too, with a null picture, so that callers learn of it.
        if (waiter.ticket->isCancelled()) continue;
        // The caller's context may be destroyed on its own thread at any moment, so this thread never
        // touches it: the delivery goes through the application object and looks at the context there.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [ticket = waiter.ticket, context = std::move(waiter.context), done = std::move(waiter.done),
             picture] {
                // Looked at once more, since the ticket may be cancelled or the context destroyed
                // while the delivery is queued.
                if (context && !ticket->isCancelled()) done(picture);
            },
            Qt::QueuedConnection);
    }
}

bool Thumbnailer::join(const QString& key, std::optional<Waiter> waiter)
{
    std::lock_guard lock(mutex_);
    // An unknown key gets a null pointer here, which is how a new job is told from a running one.
    auto& job = jobs_[key];
    const bool start = !job;
    if (start) job = std::make_shared<Job>();
    if (waiter) job->waiters.push_back(std::move(*waiter));
    return start;
}

void Thumbnailer::prefetch(const QList<ShelfItem>& items, Size viewSize,
                           const std::function<QString(const QString&)>& thumbPath)
{
    const double side = pixels(viewSize);
    for (const ShelfItem& item : items) {
        const QString k = key(item.id, side);
        if (cache_.contains(k)) continue;
        const QString path = thumbPath(item.id);
        // Only items with a stored thumbnail are warmed; the others wait until someone asks for
        // them.
        if (path.isEmpty() || !QFileInfo::exists(path)) continue;
        // Joins without a waiter: a load already under way is left alone, and a request() that
        // comes during the warming waits for its result.
        if (join(k, std::nullopt))
            pool_.start([this, k, warm = ThumbnailRequest{item, path, side}] { run(k, warm, true); });
    }
}

void Thumbnailer::waitForDone()
{
    // In the order work passes from one to the next.
    pool_.waitForDone();
    programs_.waitForDone();
    writers_.waitForDone();
}

}  // namespace vireko
