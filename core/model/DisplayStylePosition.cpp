#include "core/model/DisplayStylePosition.h"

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

}  // namespace vireko
