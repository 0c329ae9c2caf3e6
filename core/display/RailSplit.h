// How the session-sidebar arrangement divides its width between the sidebar and the grid beside it.
#pragma once

namespace vireko {

struct RailSplit {
    double content = 0;  // sidebar, gap and grid together
    double base = 0;     // the sidebar's default and smallest width
    double between = 0;  // gap between the sidebar and the grid
    int columns = 0;     // the most grid columns
    double columnGap = 0;
    double thumb = 0;  // width of one grid column

    // The widest the sidebar may be: until one grid column is left, never below `base`.
    double maximum() const;
    // The sidebar width to use for a proposed one; `base` for a width that is not finite.
    double width(double proposed) const;
    // The grid columns that fit beside the sidebar, at least 1 and at most `columns`.
    int columnCount(double sidebar) const;

    bool operator==(const RailSplit&) const = default;
};

}  // namespace vireko
