// Small helpers shared by the tests: files in temporary folders, fixture paths.
#pragma once

#include "core/model/Date.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace vireko::test {

// Writes bytes to a file, making its folders; fails the process loudly when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
// Sets a file's access and modification times to `at`; fails the process loudly when it cannot.
void setModified(const QString& path, Date at);
// Makes a FIFO at `path`; fails the process loudly when it cannot.
void makeFifo(const QString& path);
// Runs `work` on a thread of its own and says whether it returned within `seconds`. Work that is still
// running then waits on the FIFO at `fifo`: a writer opens and closes it until the work returns, so that
// a failing test ends rather than hangs.
bool returnsWithoutWaitingOn(const QString& fifo, const std::function<void()>& work, double seconds = 5);
#ifdef VIREKO_TEST_DIR
// A file in the fixtures folder beside the calling test's sources.
inline QString fixture(const QString& name)
{
    return QStringLiteral(VIREKO_TEST_DIR "/fixtures/") + name;
}
#endif

}  // namespace vireko::test
