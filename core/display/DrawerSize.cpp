#include "core/display/DrawerSize.h"

#include "core/display/DisplayLayout.h"
#include "core/display/DisplayStyle.h"

#include <algorithm>
#include <cmath>

namespace vireko::DrawerSize {

namespace {

Size preferred(ShelfLayoutKind kind, const Rect& screen)
{
    switch (kind) {
        case ShelfLayoutKind::rail:
            return {720, 320};
        case ShelfLayoutKind::stacks:
            return {880, 176};
        case ShelfLayoutKind::column:
            return {480, std::min(720.0, std::max(360.0, 0.72 * screen.height()))};
        case ShelfLayoutKind::sideStacks:
            return {sideStacksWidth, 880};
    }
    return {};
}

double positiveOrZero(double value)
{
    return value > 0 ? value : 0;
}

}  // namespace

Size expanded(ShelfLayoutKind kind, const Rect& screen, const std::optional<Rect>& visible)
{
    const double margins = 2 * DisplayLayout::margin;
    const double availableWidth = screen.width() - margins;
    double availableHeight = screen.height() - margins;
    if (visible)
        availableHeight =
            std::min(visible->height() - 2 * DisplayLayout::peekGap - messageRoom, screen.height() - margins);
    const Size want = preferred(kind, screen);
    return {positiveOrZero(std::min(want.width, availableWidth)),
            positiveOrZero(std::min(want.height, availableHeight))};
}

Size panel(const DisplayStyle& style, const Rect& screen, const std::optional<Rect>& visible)
{
    const bool side = isSide(style.position());
    const ShelfLayoutKind first = side ? ShelfLayoutKind::column : ShelfLayoutKind::rail;
    const ShelfLayoutKind second = side ? ShelfLayoutKind::sideStacks : ShelfLayoutKind::stacks;
    const std::optional<Rect> limit = style.isPill() ? visible : std::nullopt;
    const Size a = expanded(first, screen, limit);
    const Size b = expanded(second, screen, limit);
    return {std::max(a.width, b.width), std::max(a.height, b.height) + messageRoom};
}

Size fillingCard(double column, double behind)
{
    const double width = column - behind;
    // std::round takes halves away from zero.
    return {width, std::round(width * 3 * 0.25)};
}

}  // namespace vireko::DrawerSize
