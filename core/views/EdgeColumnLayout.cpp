#include "core/views/EdgeColumnLayout.h"

#include <algorithm>

namespace vireko {

Rect EdgeColumnLayout::header(Size body)
{
    return Rect{Point{0, top}, Size{body.width, headerHeight}};
}

Rect EdgeColumnLayout::split(Size body)
{
    const double y = top + headerHeight + headerGap;
    return Rect{Point{side, y}, Size{std::max(0.0, body.width - 2 * side), std::max(0.0, body.height - y - bottom)}};
}

}  // namespace vireko
