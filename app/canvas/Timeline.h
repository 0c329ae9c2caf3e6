// The clock and single-shot timers the views animate and stage their work by, and the real one on Qt's precise
// timers (tests and pictures advance a manual one of their own).
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <cstdint>
#include <functional>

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

}  // namespace vireko
