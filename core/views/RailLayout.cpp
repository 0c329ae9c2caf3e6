#include "core/views/RailLayout.h"

#include "core/motion/ShelfMetrics.h"

namespace vireko {

RailLayout RailLayout::make(double content, double proposed)
{
    RailLayout layout;
    layout.split = RailSplit{content,
                             ShelfMetrics::sidebarWidth,
                             ShelfMetrics::sectionSpacing + hairline,
                             vireko::columns(ShelfLayoutKind::rail),
                             ShelfMetrics::gridRowSpacing,
                             ShelfMetrics::sidebarBounds.width};
    layout.sidebar = layout.split.width(proposed);
    layout.columns = layout.split.columnCount(layout.sidebar);
    return layout;
}

double RailLayout::gridWidth() const
{
    return columns * split.thumb + (columns - 1) * split.columnGap;
}

double SidebarDrag::change(double width, double dx, const RailSplit& split)
{
    const double start = origin_.value_or(width);
    origin_ = start;
    dragged_ = split.width(start + dx);
    return *dragged_;
}

double SidebarDrag::end(double width, double dx, const RailSplit& split)
{
    const double start = origin_.value_or(width);
    const double final = split.width(start + dx);
    cancel();
    return final;
}

void SidebarDrag::cancel()
{
    origin_.reset();
    dragged_.reset();
}

}  // namespace vireko
