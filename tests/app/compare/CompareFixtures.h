// Pictures and a decoder for the compare viewer's tests: images made in memory, handed out at once by URL.
#pragma once

#include "app/compare/CompareCanvas.h"
#include "core/compare/CompareDecoder.h"
#include "core/queue/WorkQueue.h"
#include "core/shelf/ShelfPorts.h"

#include <QHash>
#include <QImage>
#include <QUrl>

namespace vireko::test {

// Answers each decode at once with the picture registered for its file, or nothing.
class PictureDecoder final : public CompareDecoder {
public:
    void add(const QUrl& file, const QImage& image) { pictures.insert(file, image); }
    void decode(const QUrl& file, double, Done done) override
    {
        ++decodes;
        const auto it = pictures.constFind(file);
        if (it == pictures.cend()) {
            done({});
            return;
        }
        done({CompareCanvas::fromQImage(*it), Size{double(it->width()), double(it->height())}});
    }
    QHash<QUrl, QImage> pictures;
    int decodes = 0;
};

// The shelf model's scheduler and clock in virtual time.
class VirtualScheduler final : public Scheduler, public Clock {
public:
    Id after(double seconds, std::function<void()> work) override
    {
        return queue.after(seconds, std::move(work));
    }
    void cancel(Id id) override { queue.cancel(id); }
    void post(std::function<void()> work) override { queue.post(std::move(work)); }
    double now() const override { return queue.now(); }
    void advance(double seconds) { queue.advance(seconds); }
    std::size_t pendingTimers() const { return queue.pendingTimers(); }
    VirtualQueue queue;
};

inline QImage filled(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

}  // namespace vireko::test
