// Plays a preview's scene: runs its steps at their times, animates the fields they change, and keeps a timer
// only while something moves or a step is due. A new play key cancels the running scene and starts afresh.
#pragma once

#include "core/motion/Animation.h"
#include "core/settings/PreviewDisplay.h"
#include "core/settings/PreviewScene.h"

#include <QObject>
#include <QTimer>
#include <array>
#include <functional>
#include <optional>

namespace vireko {

class ScenePlayer : public QObject {
    Q_OBJECT
public:
    // Seconds on a steady clock; empty: the process's monotonic clock.
    using Clock = std::function<double()>;
    explicit ScenePlayer(Clock clock = {}, QObject* parent = nullptr);

    // Starts `script` unless `key` is the key of the scene already started; waits are multiplied by `scale`.
    // Returns whether it started.
    bool play(const PlayKey& key, const SceneScript& script, double scale = Motion::scale());
    // Ends the scene where it stands; the next play starts whatever its key.
    void stop();
    // A change from outside the scene, such as a new glow level.
    void set(SceneField field, double value, const Animation& animation);

    double value(SceneField field) const;
    bool running() const { return running_; }
    // Counts started scenes; a step of an older scene never runs.
    int generation() const { return generation_; }
    bool timerActive() const { return timer_.isActive(); }
    // Runs the steps that are due and schedules the next wake-up (the timer calls it).
    void tick();
    // The player's clock.
    double now() const;

Q_SIGNALS:
    void changed();

private:
    void apply(const SceneStep& step, double at);
    void schedule();

    Clock clock_;
    std::array<AnimatedValue, 12> values_;
    std::optional<PlayKey> key_;
    SceneScript script_;
    bool running_ = false;
    bool inLoop_ = false;
    size_t index_ = 0;
    double due_ = 0;
    double scale_ = 1;
    int generation_ = 0;
    QTimer timer_;
};

}  // namespace vireko
