#include "app/canvas/PaintThreads.h"

#include <QThreadPool>
#include <algorithm>

namespace vireko::PaintThreads {

void limit()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(std::min(pool->maxThreadCount(), count));
}

}  // namespace vireko::PaintThreads
