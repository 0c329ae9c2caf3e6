// The user's display style: the notch drawer or a pill on one screen edge.
#pragma once

#include "core/model/DisplayStylePosition.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace vireko {

enum class PillSide { left, bottom, right };

inline constexpr std::array<PillSide, 3> allPillSides{PillSide::left, PillSide::bottom, PillSide::right};
QString rawValue(PillSide side);
std::optional<PillSide> pillSideFromRaw(const QString& raw);
// The screen edge of the same name.
DisplayStylePosition position(PillSide side);

class DisplayStyleChoice {
public:
    static DisplayStyleChoice notch() { return DisplayStyleChoice(); }
    static DisplayStyleChoice pill(PillSide side) { return DisplayStyleChoice(side); }
    static DisplayStyleChoice defaultChoice() { return notch(); }

    bool isPill() const { return side_.has_value(); }
    // The pill's side; nothing for the notch.
    std::optional<PillSide> pillSide() const { return side_; }

    // "notch", or "pill-" and the side.
    QString rawValue() const;
    static std::optional<DisplayStyleChoice> fromRawValue(const QString& raw);
    // Turns the retired per-display list of style texts into one choice.
    static DisplayStyleChoice migrate(const QStringList& perDisplay);

    bool operator==(const DisplayStyleChoice&) const = default;

private:
    DisplayStyleChoice() = default;
    explicit DisplayStyleChoice(PillSide side) : side_(side) {}
    std::optional<PillSide> side_;
};

}  // namespace vireko
