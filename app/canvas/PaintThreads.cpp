#include "app/canvas/PaintThreads.h"

#include <QPaintDevice>
#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <algorithm>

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

}  // namespace vireko::PaintThreads
