// The desktop's opener as a child process that is waited for without a thread.
#include "app/platform/DesktopOpener.h"

#include "core/model/ChildProcess.h"
#include "core/model/Log.h"

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstring>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace vireko {

bool DesktopOpener::open(const QUrl& url, std::function<void(bool)> done)
{
    ChildProcess::Options options;
    options.program = QString::fromLatin1(program);
    options.arguments = {url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)};
    options.error = STDERR_FILENO;
    // Its own group, so that a Ctrl+C in our terminal does not take the browser it starts with it.
    options.ownGroup = true;
    const std::optional<pid_t> pid = ChildProcess::start(options);
    if (!pid) {
        Log::write(Log::Category::app, Log::Level::error, u"no opener could start: %1"_s,
                   {Log::pub(QString::fromLocal8Bit(strerror(errno)))});
        return false;
    }
    watch(*pid, [done = std::move(done)](int status) {
        const bool opened = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!opened)
            Log::write(Log::Category::app, Log::Level::error, u"the opener failed with status %1"_s,
                       {Log::pub(QString::number(WIFEXITED(status) ? WEXITSTATUS(status) : -1))});
        if (done) done(opened);
    });
    return true;
}

void DesktopOpener::watch(pid_t pid, std::function<void(int status)> ended)
{
    QObject* owner = QCoreApplication::instance();
    const int fd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) {
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, owner);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, fd, pid, ended] {
            notifier->setEnabled(false);
            notifier->deleteLater();
            ::close(fd);
            const int status = ChildProcess::wait(pid, -1).value_or(0);
            if (ended) ended(status);
        });
        return;
    }
    // A kernel without pidfds: look now and then until it has ended.
    auto* timer = new QTimer(owner);
    timer->setInterval(200);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, pid, ended] {
        const std::optional<int> status = ChildProcess::wait(pid, 0);
        if (!status) return;
        timer->stop();
        timer->deleteLater();
        if (ended) ended(*status);
    });
    timer->start();
}

}  // namespace vireko
