#include "core/display/DisplayStyle.h"

using namespace Qt::StringLiterals;

namespace vireko {

QString rawValue(DisplayStylePosition position)
{
    switch (position) {
        case DisplayStylePosition::left:
            return u"left"_s;
        case DisplayStylePosition::top:
            return u"top"_s;
        case DisplayStylePosition::right:
            return u"right"_s;
        case DisplayStylePosition::bottom:
            return u"bottom"_s;
    }
    return {};
}

std::optional<DisplayStylePosition> displayStylePositionFromRaw(const QString& raw)
{
    for (DisplayStylePosition position : allDisplayStylePositions)
        if (raw == rawValue(position)) return position;
    return std::nullopt;
}

DisplayStylePosition position(PillSide side)
{
    switch (side) {
        case PillSide::left:
            return DisplayStylePosition::left;
        case PillSide::bottom:
            return DisplayStylePosition::bottom;
        case PillSide::right:
            return DisplayStylePosition::right;
    }
    return DisplayStylePosition::bottom;
}

DisplayStylePosition DisplayStyle::position() const
{
    return side_ ? vireko::position(*side_) : DisplayStylePosition::top;
}

DisplayStyle DisplayStyleChoice::style(bool hasNotch) const
{
    if (side_) return DisplayStyle::pill(*side_);
    return hasNotch ? DisplayStyle::notch() : DisplayStyle::hoverNotch();
}

}  // namespace vireko
