#include "app/compare/ThreadDecoder.h"

#include "core/engine/ImageProbe.h"

#include <QMetaObject>
#include <cmath>

namespace vireko {

CompareDecoded decodeCompareImage(const QUrl& file, double maxPixel)
{
    if (!file.isLocalFile() || !(maxPixel >= 1)) return {};
    const auto source = ImageProbe::sourceAt(file.toLocalFile());
    if (!source) return {};
    const double side = std::min(std::ceil(maxPixel), 1e9);
    auto image = ImageProbe::thumbnail(*source, qint64(side), 0);
    if (!image) return {};
    CompareDecoded result;
    result.image = CompareImage{image->width, image->height, std::move(image->rgba)};
    if (!result.image->isValid()) return {};
    const auto size = ImageProbe::pixelSize(*source);
    if (size.width > 0 && size.height > 0) result.pixels = Size{double(size.width), double(size.height)};
    return result;
}

ThreadDecoder::ThreadDecoder(QObject* parent) : QObject(parent)
{
    // Versions decode one after another; a second thread lets a new load start while a dropped decode ends.
    pool_.setMaxThreadCount(2);
}

ThreadDecoder::~ThreadDecoder()
{
    pool_.clear();
    pool_.waitForDone();
}

void ThreadDecoder::decode(const QUrl& file, double maxPixel, Done done)
{
    pool_.start([this, file, maxPixel, done = std::move(done)]() mutable {
        CompareDecoded result = decodeCompareImage(file, maxPixel);
        // `this` outlives the task (the destructor waits), and a call queued to it dies with it.
        QMetaObject::invokeMethod(
            this, [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); },
            Qt::QueuedConnection);
    });
}

}  // namespace vireko
