#include "core/compare/CompareStrip.h"

#include "core/compare/CompareNavigation.h"

#include <algorithm>

namespace vireko::CompareStrip {

Layout layout(double width, int count)
{
    const double cell = width / std::max(count, 1);
    return {cell, cell / 2, width - cell / 2};
}

double cellCentre(double width, int count, int index)
{
    const double cell = width / std::max(count, 1);
    return cell * (index + 0.5);
}

int hit(double x, double width, int count)
{
    return CompareNavigation::version(x, width, count);
}

}  // namespace vireko::CompareStrip
