#include "app/canvas/PaintThreads.h"

#include <QColor>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRectF>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace vireko::PaintThreads {

void limit()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(std::min(pool->maxThreadCount(), count));
}

void onPool(const std::function<void()>& work)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    if (pool->contains(QThread::currentThread())) {
        work();
        return;
    }
    QSemaphore done;
    pool->start([&] {
        work();
        done.release();
    });
    done.acquire();
}

void throughPool(QPainter& painter, const std::function<void()>& work)
{
    const QPaintDevice* device = painter.device();
    if (device && device->devType() == QInternal::Image)
        onPool(work);
    else
        work();
}

void drawImage(QPainter& painter, const QRectF& target, const QImage& image, const std::optional<QRectF>& clip)
{
    QPaintDevice* device = painter.device();
    QThreadPool* pool = QThreadPool::globalInstance();
    const QTransform world = painter.worldTransform();
    const bool clips = painter.hasClipping();
    const bool shared = device && device->devType() == QInternal::Image && !pool->contains(QThread::currentThread()) &&
                        world.type() <= QTransform::TxScale && (!clips || clip) &&
                        painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    const auto alone = [&] { throughPool(painter, [&] { painter.drawImage(target, image); }); };
    if (!shared) {
        alone();
        return;
    }
    auto* whole = static_cast<QImage*>(device);
    const double dpr = whole->devicePixelRatio();
    const QPainter::RenderHints hints = painter.renderHints();
    const double opacity = painter.opacity();
    QRectF shown(QPointF(), QSizeF(whole->size()) / dpr);
    if (clips) shown = shown.intersected(*clip);
    const QRectF reach = world.mapRect(target).intersected(shown);
    // A few pixels (a band along a clip's edge) are not worth a second thread.
    constexpr double fewPixels = 256 * 256;
    if (reach.width() * reach.height() * dpr * dpr < fewPixels) {
        if (!reach.isEmpty()) alone();
        return;
    }
    const int first = std::clamp(int(std::floor(reach.top() * dpr)), 0, whole->height());
    const int last = std::clamp(int(std::ceil(reach.bottom() * dpr)), first, whole->height());
    const qsizetype stride = whole->bytesPerLine();
    // The buffer the painter paints, as it is: bits() would copy it if it were shared.
    uchar* const bits = const_cast<uchar*>(whole->constBits());
    QSemaphore done;
    int started = 0;
    for (int i = 0; i < count; ++i) {
        const int top = first + (last - first) * i / count;
        const int bottom = first + (last - first) * (i + 1) / count;
        if (bottom <= top) continue;
        ++started;
        pool->start([&, top, bottom] {
            // The rows [top, bottom) as an image of their own, so that each thread has its own painter.
            QImage rows(bits + top * stride, whole->width(), bottom - top, stride, whole->format());
            rows.setDevicePixelRatio(dpr);
            QPainter p(&rows);
            p.setRenderHints(hints);
            p.setOpacity(opacity);
            if (clips) p.setClipRect(clip->translated(0, -top / dpr));
            p.setWorldTransform(world * QTransform::fromTranslate(0, -top / dpr));
            p.drawImage(target, image);
            p.end();
            done.release();
        });
    }
    done.acquire(started);
}

namespace {

// Calls `each` with the slices of `rect`, at most `rows` device rows tall, meeting on whole device rows so
// that no row is covered twice; false when the painter is not upright or `rect` needs no slicing.
template <typename Each>
bool sliced(QPainter& painter, const QRectF& rect, int rows, Each each)
{
    const QTransform device = painter.deviceTransform();
    const double top = device.map(rect.topLeft()).y();
    const double bottom = device.map(rect.bottomLeft()).y();
    if (device.type() > QTransform::TxScale || device.m22() <= 0 || bottom - top <= rows) return false;
    for (double y = top; y < bottom;) {
        const double next = std::min(bottom, std::floor(y) + rows);
        each(QRectF(rect.left(), (y - device.dy()) / device.m22(), rect.width(), (next - y) / device.m22()));
        y = next;
    }
    return true;
}

}  // namespace

void fillRect(QPainter& painter, const QRectF& rect, const QColor& color)
{
    // Under the 96 spans from which the engine splits a fill, with room for antialiased edges.
    if (!sliced(painter, rect, 30, [&](const QRectF& slice) { painter.fillRect(slice, color); }))
        painter.fillRect(rect, color);
}

void inSlices(QPainter& painter, const QRectF& rect, const std::function<void()>& draw)
{
    // The slice's sides lie a little outside `rect`, so its antialiased edges stay whole.
    const double margin = 2 / std::max(painter.deviceTransform().m11(), 1e-6);
    const bool done = sliced(painter, rect, 16, [&](const QRectF& slice) {
        painter.save();
        painter.setClipRect(slice.adjusted(-margin, 0, margin, 0), Qt::IntersectClip);
        draw();
        painter.restore();
    });
    if (!done) draw();
}

}  // namespace vireko::PaintThreads
