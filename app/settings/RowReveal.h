// Rows of a settings pane that come and go with the reveal animation: a row that comes grows from nothing to
// its height, a row that goes leaves a picture of itself that shrinks away. Whether a row shows changes at
// once; only the room it takes moves. Off screen, or with no animation, rows simply show and hide.
#pragma once

#include "app/canvas/Animated.h"
#include "app/canvas/FrameDriver.h"
#include "app/canvas/Timeline.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

namespace vireko {

class RowReveal : public QObject {
    Q_OBJECT
public:
    explicit RowReveal(QObject* parent = nullptr);
    ~RowReveal() override;

    // Shows or hides the row (a widget in a box layout); animated while its window is on screen and a
    // Revealing scope is open (the change comes from a control whose writes carry the animation).
    void setShown(QWidget* row, bool shown);

    class Revealing {
    public:
        explicit Revealing(RowReveal& reveal) : reveal_(reveal) { ++reveal_.revealing_; }
        ~Revealing() { --reveal_.revealing_; }
        Revealing(const Revealing&) = delete;
        Revealing& operator=(const Revealing&) = delete;

    private:
        RowReveal& reveal_;
    };

    // Tests and pictures move time by hand; call before anything moves.
    void useTimeline(Timeline& timeline);
    FrameDriver& driver() { return *driver_; }
    bool isMoving() const { return !moving_.empty(); }
    // The picture left by a row that goes, while it shrinks.
    QWidget* ghostOf(const QWidget* row) const;

private:
    struct Move {
        QPointer<QWidget> row;
        QPointer<QWidget> ghost;  // set while the row goes
        int height = 0;
        std::unique_ptr<Animated> fraction;
    };

    void frame();
    void settle(Move* done);
    void finish(Move& motion);
    std::vector<std::unique_ptr<Move>>::iterator find(const QWidget* row);

    std::unique_ptr<Timeline> ownTimeline_;
    Timeline* timeline_;
    std::unique_ptr<FrameDriver> driver_;
    std::vector<std::unique_ptr<Move>> moving_;
    int revealing_ = 0;
};

}  // namespace vireko
