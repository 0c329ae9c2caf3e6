#include "core/display/DisplayStyle.h"

using namespace Qt::StringLiterals;

namespace vireko {

DisplayStylePosition DisplayStyle::position() const
{
    return side_ ? vireko::position(*side_) : DisplayStylePosition::top;
}

DisplayStyle DisplayStyle::of(const DisplayStyleChoice& choice, bool hasNotch)
{
    if (auto side = choice.pillSide()) return pill(*side);
    return hasNotch ? notch() : hoverNotch();
}

}  // namespace vireko
