#include "core/motion/ShelfMetrics.h"

#include "core/display/DrawerSize.h"
#include "core/motion/Motion.h"

#include <cmath>
#include <numbers>

namespace vireko {

namespace ShelfMetrics {

Size verticalCardSize()
{
    static const Size size = DrawerSize::fillingCard(DrawerSize::sideStacksWidth - 28, 5);
    return size;
}

double leadingInset(ShelfLayoutKind kind)
{
    switch (kind) {
        case ShelfLayoutKind::rail:
            return 22;
        case ShelfLayoutKind::stacks:
            return 16;
        case ShelfLayoutKind::column:
            return 22;
        case ShelfLayoutKind::sideStacks:
            return 14;
    }
    return 16;
}

double bottomLift(const DisplayLayout& layout)
{
    return layout.style().position() == DisplayStylePosition::bottom ? 8 : 0;
}

Size cardSizeFor(bool vertical)
{
    return vertical ? verticalCardSize() : ShelfMetrics::cardSize;
}

double stripLength(int count, double card)
{
    return (card + 8) * count - 8;
}

double deckHeight(double width, double height)
{
    const double angle = (Motion::deckTilt + deckExtraTilt) * std::numbers::pi / 180;
    return std::ceil(width * std::sin(angle) + height * std::cos(angle) + Motion::deckOffset + deckLift);
}

}  // namespace ShelfMetrics

namespace ShelfStyle {

QString countText(int count)
{
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

}  // namespace ShelfStyle

}  // namespace vireko
