#include "core/model/DisplayStyleChoice.h"

#include "core/model/Text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vireko {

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

QString rawValue(PillSide side)
{
    // A side is named after its screen edge.
    return rawValue(position(side));
}

std::optional<PillSide> pillSideFromRaw(const QString& raw)
{
    for (PillSide side : allPillSides)
        if (raw == rawValue(side)) return side;
    return std::nullopt;
}

QString DisplayStyleChoice::rawValue() const
{
    return side_ ? u"pill-"_s + vireko::rawValue(*side_) : u"notch"_s;
}

std::optional<DisplayStyleChoice> DisplayStyleChoice::fromRawValue(const QString& raw)
{
    if (raw == u"notch"_s) return notch();
    if (!raw.startsWith(u"pill-"_s)) return std::nullopt;
    if (auto side = pillSideFromRaw(raw.mid(5))) return pill(*side);
    return std::nullopt;
}

DisplayStyleChoice DisplayStyleChoice::migrate(const QStringList& perDisplay)
{
    QStringList sorted = perDisplay;
    // Code-point order: "dock" sorts before every "pill-" text.
    std::sort(sorted.begin(), sorted.end(), text::codePointLess);
    for (const QString& text : sorted) {
        if (text == u"dock"_s || text == u"pill-top"_s) return pill(PillSide::bottom);
        if (text.startsWith(u"pill-"_s))
            if (auto side = pillSideFromRaw(text.mid(5))) return pill(*side);
    }
    return notch();
}

}  // namespace vireko
