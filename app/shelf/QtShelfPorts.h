// The shelf model's ports on Qt: the monotonic clock, single-shot timers, the GUI-thread executor of the
// engine's callbacks, the animation a change asked for, in-memory preferences, and do-nothing stand-ins for
// the windows built elsewhere (compare viewer, tips, drag-out, item anchors, pointer).
#pragma once

#include "core/engine/Engine.h"
#include "core/shelf/ShelfPorts.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>

class QTimer;

namespace vireko {

// Seconds since system start from CLOCK_MONOTONIC.
class MonotonicClock final : public Clock {
public:
    double now() const override;
};

// Single-shot QTimers on the thread of `context`; they die with it.
class TimerScheduler final : public Scheduler {
public:
    explicit TimerScheduler(QObject* context) : context_(context) {}
    ~TimerScheduler() override;
    Id after(double seconds, std::function<void()> work) override;
    void cancel(Id id) override;
    void post(std::function<void()> work) override;

private:
    QPointer<QObject> context_;
    std::map<Id, QTimer*> timers_;
    Id next_ = 1;
};

// Runs callbacks of other threads on the thread of `context`, dropped once it is gone.
Engine::Executor guiExecutor(QObject* context);

// Runs a change at once and keeps, for the views that read it during the change, the animation it asked for.
class ChangeAnimator final : public Animator {
public:
    void animate(const Animation& animation, const std::function<void()>& change) override;
    // The animation of the change running now; none outside a change.
    static const Animation* current();
};

// Preferences held in memory, reporting each write; the application's settings object takes its place.
class MemorySettings final : public SettingsPort {
public:
    explicit MemorySettings(Preferences prefs = {}) : prefs_(std::move(prefs)) {}
    Preferences prefs() const override { return prefs_; }
    void setPrefs(const Preferences& prefs) override;
    std::function<void(const Preferences& now, const Preferences& before)> onChange;

private:
    Preferences prefs_;
};

// Until the compare viewer exists: never open.
class NoCompare final : public ComparePort {
public:
    bool isOpen() const override { return false; }
    bool isPanelVisible() const override { return false; }
    void close() override {}
    void handle(ShelfKey) override {}
    std::optional<CompareEntry> shownEntry() const override { return std::nullopt; }
    void open(const QList<CompareEntry>&, const QString&, FrameSource, std::optional<Rect>,
              std::optional<std::uint32_t>, const QString&) override
    {
    }
    void update(const QString&, const QList<CompareEntry>&) override {}
};

class NoTips final : public TipsPort {
public:
    void refresh() override {}
    void reset() override {}
};

class NoDragOut final : public DragOutPort {
public:
    bool isActive() const override { return false; }
    bool begin(const ShelfItem&, const QString&, Size) override { return false; }
};

// Until the item views register: no item has a frame.
class NoAnchors final : public AnchorPort {
public:
    std::optional<Rect> frame(const QString&, std::uint32_t) const override { return std::nullopt; }
    std::optional<QString> hit(const IdSet&, std::uint32_t, Point) const override
    {
        return std::nullopt;
    }
};

// Until the panels' pointer monitor exists: the pointer stays at the origin.
class NoPointer final : public PointerPort {
public:
    Point position() const override { return {}; }
};

}  // namespace vireko
