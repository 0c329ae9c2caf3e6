#include "core/display/RailSplit.h"

#include <algorithm>
#include <cmath>

namespace vireko {

double RailSplit::maximum() const
{
    return std::max(base, content - between - thumb);
}

double RailSplit::width(double proposed) const
{
    if (!std::isfinite(proposed)) return base;
    return std::min(maximum(), std::max(proposed, base));
}

int RailSplit::columnCount(double sidebar) const
{
    double n = std::floor((content - between - width(sidebar) + columnGap) / (thumb + columnGap));
    // Widths that give no number (a zero column width with nothing to divide) leave one column.
    if (std::isnan(n) || n < 1) n = 1;
    return n > columns ? columns : static_cast<int>(n);
}

}  // namespace vireko
