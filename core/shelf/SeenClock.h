// Times how long unread items stay in view and reports each once it has been seen for long enough.
#pragma once

#include "core/model/IdSet.h"

#include <QHash>
#include <QString>
#include <optional>

namespace vireko {

class SeenClock {
public:
    explicit SeenClock(double delay) : delay_(delay) {}

    double delay() const { return delay_; }
    const IdSet& reported() const { return reported_; }

    // Takes the ids in view at `now` (monotonic seconds) and returns those whose unbroken visibility has
    // lasted the delay; each id is returned once until reset().
    IdSet update(const IdSet& visible, double now);
    // When the next id falls due, if any is being timed.
    std::optional<double> deadline() const;
    void reset();

    bool operator==(const SeenClock&) const = default;

private:
    // Forgives rounding when the caller's timer fires a hair early.
    static constexpr double tolerance = 0.000001;

    double delay_;
    QHash<QString, double> since_;
    IdSet reported_;
};

}  // namespace vireko
