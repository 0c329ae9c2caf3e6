// The effective style of one display: a pill, the real notch, or the virtual notch of a display without one.
#pragma once

#include "core/model/DisplayStyleChoice.h"
#include "core/model/DisplayStylePosition.h"

#include <QHashFunctions>
#include <optional>

namespace vireko {

class DisplayStyle {
public:
    enum class Kind { pill, notch, hoverNotch };

    static DisplayStyle pill(PillSide side) { return DisplayStyle(Kind::pill, side); }
    static DisplayStyle notch() { return DisplayStyle(Kind::notch, std::nullopt); }
    static DisplayStyle hoverNotch() { return DisplayStyle(Kind::hoverNotch, std::nullopt); }
    // The style of one display: the notch choice gives the virtual notch on a display without a notch.
    static DisplayStyle of(const DisplayStyleChoice& choice, bool hasNotch);

    Kind kind() const { return kind_; }
    std::optional<PillSide> pillSide() const { return side_; }
    // The notch styles sit on the top edge; a pill on its side.
    DisplayStylePosition position() const;
    bool isPill() const { return kind_ == Kind::pill; }
    bool isNotch() const { return kind_ == Kind::notch; }
    bool isHoverNotch() const { return kind_ == Kind::hoverNotch; }

    bool operator==(const DisplayStyle&) const = default;

private:
    DisplayStyle(Kind kind, std::optional<PillSide> side) : kind_(kind), side_(side) {}
    Kind kind_;
    std::optional<PillSide> side_;
};

inline size_t qHash(const DisplayStyle& style, size_t seed = 0)
{
    return qHashMulti(seed, int(style.kind()), style.pillSide() ? int(*style.pillSide()) : -1);
}

}  // namespace vireko
