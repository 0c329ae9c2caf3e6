// Every pointer movement and button press on the whole screen, from XInput 2 raw events on the root window:
// movement is coalesced to at most one step per 8 ms, and nothing runs while the pointer rests.
#pragma once

#include "app/platform/XcbConnection.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QTimer>
#include <functional>

namespace vireko {

class RawPointerMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr int stepMs = 8;

    // Where the pointer is, in root pixels, and the top-level window under it (XCB_NONE over the root).
    struct Position {
        QPoint root;
        xcb_window_t child = XCB_NONE;
        // Buttons 1–3 held.
        bool buttonDown = false;
    };

    explicit RawPointerMonitor(XcbConnection& connection, QObject* parent = nullptr);
    ~RawPointerMonitor() override;

    // False when the server has no XInput 2: nothing is reported then.
    bool active() const { return active_; }
    Position position();

    // One coalesced step after movement or a button change.
    std::function<void()> onStep;
    // A button went down somewhere (1 left, 2 middle, 3 right, 4–7 wheel), reported at once.
    std::function<void(int button)> onPress;

    // Counters for checks: raw events seen, steps run, and whether a step is pending on the timer.
    int rawEvents() const { return rawEvents_; }
    int steps() const { return steps_; }
    bool stepPending() const { return timer_.isActive(); }

private:
    void raw();
    void step();

    XcbConnection& connection_;
    bool active_ = false;
    XcbConnection::Subscription motion_;
    XcbConnection::Subscription press_;
    XcbConnection::Subscription release_;
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 lastStep_ = -1;
    int rawEvents_ = 0;
    int steps_ = 0;
};

}  // namespace vireko
