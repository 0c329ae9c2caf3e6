#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

namespace vireko::test {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

void setModified(const QString& path, Date at)
{
    timespec times[2];
    const double unix = at.unixSeconds();
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(std::floor(unix));
    times[0].tv_nsec = times[1].tv_nsec = static_cast<long>((unix - std::floor(unix)) * 1e9);
    if (utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0) {
        std::fprintf(stderr, "cannot set the times of %s\n", qPrintable(path));
        std::abort();
    }
}

void makeFifo(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0) {
        std::fprintf(stderr, "cannot make the FIFO %s\n", qPrintable(path));
        std::abort();
    }
}

bool returnsWithoutWaitingOn(const QString& fifo, const std::function<void()>& work, double seconds)
{
    std::packaged_task<void()> task(work);
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    const bool inTime = done.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready;
    while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        // A reader blocked in open() counts as a reader, so this open succeeds; the close then ends its read.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
    }
    runner.join();
    return inTime;
}

}  // namespace vireko::test
