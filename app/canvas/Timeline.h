// The clock and single-shot timers the views animate and stage their work by: the real one on Qt's precise
// timers, and a manual one that tests and pictures advance by hand.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <cstdint>
#include <functional>
#include <map>

class QTimer;

namespace vireko {

class Timeline {
public:
    using Id = std::uint64_t;
    virtual ~Timeline() = default;
    // Monotonic seconds.
    virtual double now() const = 0;
    // Runs `action` once, `seconds` from now (at once on the next turn for 0 or less). Never 0.
    virtual Id after(double seconds, std::function<void()> action) = 0;
    // Drops a pending action; an unknown or spent id is ignored.
    virtual void cancel(Id id) = 0;
};

class QtTimeline final : public Timeline {
public:
    QtTimeline();
    ~QtTimeline() override;
    double now() const override;
    Id after(double seconds, std::function<void()> action) override;
    void cancel(Id id) override;

private:
    QElapsedTimer clock_;
    QHash<Id, QTimer*> timers_;
    Id next_ = 1;
};

// Time stands still until advanced; due actions run in the order of their times (then of their making).
class ManualTimeline final : public Timeline {
public:
    explicit ManualTimeline(double start = 0) : now_(start) {}
    double now() const override { return now_; }
    Id after(double seconds, std::function<void()> action) override;
    void cancel(Id id) override;

    // Moves the clock forward, running every action that falls due on the way at its own time.
    void advance(double seconds);
    void advanceTo(double time);
    int pending() const { return static_cast<int>(queue_.size()); }

private:
    struct Key {
        double at;
        Id id;
        bool operator<(const Key& o) const { return at != o.at ? at < o.at : id < o.id; }
    };
    double now_;
    std::map<Key, std::function<void()>> queue_;
    Id next_ = 1;
};

}  // namespace vireko
