// SIGTERM and SIGINT read as events of the GUI thread: the signal is blocked in every thread and read from a signalfd,
// so it never interrupts anything and its handler may do whatever the GUI thread may.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace vireko {

class TermSignal : public QObject {
    Q_OBJECT
public:
    // Blocks SIGTERM and SIGINT in the calling thread and in every thread it starts later. Call at the top of main(),
    // before Qt or any library makes a thread.
    static bool blockInThisThread();

    explicit TermSignal(std::function<void()> onSignal, QObject* parent = nullptr);
    ~TermSignal() override;

    bool isActive() const { return fd_ >= 0; }

private:
    void readSignals();

    std::function<void()> onSignal_;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace vireko
