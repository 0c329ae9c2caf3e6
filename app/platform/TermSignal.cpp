// SIGTERM and SIGINT through a signalfd on the GUI thread.
#include "app/platform/TermSignal.h"

#include "core/model/Log.h"

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <QSocketNotifier>

namespace vireko {

namespace {

// Blocking the signals and reading them both take their set from termSet(), so the two always name
// the same signals. blockInThisThread() has to run first: a signal left unblocked would take its
// default action and end the process instead of waiting in the descriptor. From then on the
// notifier wakes readSignals() in the event loop, and that runs the callback.
sigset_t termSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    // Ctrl+C in the terminal that started us quits as cleanly as a SIGTERM does.
    sigaddset(&set, SIGINT);
    return set;
}

}  // namespace

bool TermSignal::blockInThisThread()
{
    const sigset_t set = termSet();
    return pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0;
}

TermSignal::TermSignal(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal))
{
    const sigset_t set = termSet();
    fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ < 0) {
        Log::write(Log::Category::app, Log::Level::error, QStringLiteral("No signalfd for SIGTERM and SIGINT: %1"),
                   {Log::pub(QString::fromLocal8Bit(strerror(errno)))});
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TermSignal::readSignals);
}

TermSignal::~TermSignal()
{
    // The notifier goes first, so it never watches a closed descriptor.
    notifier_.reset();
    if (fd_ >= 0) ::close(fd_);
}

void TermSignal::readSignals()
{
    // The loop empties the non-blocking descriptor, so SIGINT and SIGTERM pending together give
    // one callback.
    bool received = false;
    signalfd_siginfo info{};
    while (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) received = true;
    if (received && onSignal_) onSignal_();
}

}  // namespace vireko
