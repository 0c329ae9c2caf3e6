// The frame clock of one canvas: a precise 16 ms timer that runs only while one of its animated values is
// moving, asks for a repaint on every tick and stops as soon as everything has come to rest.
#pragma once

#include "app/canvas/Timeline.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

namespace vireko {

class Animated;

class FrameDriver : public QObject {
    Q_OBJECT
public:
    explicit FrameDriver(Timeline& timeline, QObject* parent = nullptr);
    ~FrameDriver() override;

    Timeline& timeline() const { return timeline_; }
    double now() const { return timeline_.now(); }
    bool isRunning() const { return timer_.isActive(); }
    int movingCount() const { return static_cast<int>(moving_.size()); }

    // One frame: values that have settled leave the moving set (their settle actions run), a repaint is
    // asked for, and the timer stops when nothing moves any more. The timer calls it; tests call it by hand.
    void tick();
    // A repaint without motion (a value jumped, content changed).
    void requestFrame() { Q_EMIT frame(); }

Q_SIGNALS:
    void frame();

private:
    friend class Animated;
    void startMoving(Animated* value);
    void forget(Animated* value);

    Timeline& timeline_;
    QTimer timer_;
    std::vector<Animated*> moving_;
    // The settled values of the tick in progress, cleared as they are destroyed.
    std::vector<Animated*>* dying_ = nullptr;
};

}  // namespace vireko
