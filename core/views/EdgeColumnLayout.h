// The geometry of the arrangement for a pill on the left or right screen edge: the shelf header across the
// drawer's full width, and below it the session split with a fixed sidebar and a grid of two titled tiles
// per row.
#pragma once

#include "core/display/DisplayLayout.h"
#include "core/display/Geometry.h"
#include "core/display/ShelfLayoutKind.h"
#include "core/motion/ShelfMetrics.h"

namespace vireko {

struct EdgeColumnLayout {
    static constexpr double top = ShelfMetrics::topInset;
    static constexpr double side = ShelfMetrics::sideInset;
    static constexpr double bottom = ShelfMetrics::bottomInset;
    static constexpr double headerHeight = DisplayLayout::topBand;
    // Between the header and the split.
    static constexpr double headerGap = 6;
    static constexpr double sidebar = ShelfMetrics::gridColumnWidth;
    static constexpr Size tile = ShelfMetrics::gridCellSize;
    static constexpr int columns = vireko::columns(ShelfLayoutKind::column);

    static double headerLeading() { return ShelfMetrics::leadingInset(ShelfLayoutKind::column); }
    // The header takes back the column's side padding; the split keeps it.
    static Rect header(Size body);
    static Rect split(Size body);
};

}  // namespace vireko
