// The session-sidebar arrangement's geometry for one width: the sidebar, the hairline, the grid column with
// its column count and the drag strip over the hairline, and the divider drag that proposes a new sidebar
// width.
#pragma once

#include "core/display/Geometry.h"
#include "core/display/RailSplit.h"

#include <optional>

namespace vireko {

struct RailLayout {
    // The arrangement's paddings: the grid and sidebar lie inside them.
    static constexpr double topInset = 4;
    static constexpr double sideInset = 14;
    static constexpr double bottomInset = 12;
    // The hairline between the sidebar and the grid, and the grid column's leading padding.
    static constexpr double hairline = 1;
    static constexpr double contentLead = 12;
    // The drag strip: 9 wide, centred on the middle of the hairline.
    static constexpr double stripWidth = 9;

    RailSplit split;
    double sidebar = 0;
    int columns = 1;

    // `content` is the width inside the side insets; `proposed` the width a drag offers, else the stored one.
    static RailLayout make(double content, double proposed);

    // Where the hairline starts, where the grid column's tiles start and the drag strip's left edge, all from
    // the sidebar's left edge.
    double hairlineX() const { return sidebar; }
    double contentX() const { return sidebar + hairline + contentLead; }
    double stripX() const { return sidebar - stripWidth / 2 + hairline / 2; }
    // The width the grid's columns take.
    double gridWidth() const;
};

// A drag of the divider: the width it started at is taken at the first move and kept, each move proposes
// the start plus the translation (clamped), and the end gives the one width to store.
class SidebarDrag {
public:
    // `width` is the sidebar width shown now, `dx` the pointer's horizontal travel since the press.
    double change(double width, double dx, const RailSplit& split);
    double end(double width, double dx, const RailSplit& split);
    bool active() const { return origin_.has_value(); }
    // The width a drag in progress proposes; none at rest.
    const std::optional<double>& dragged() const { return dragged_; }
    void cancel();

private:
    std::optional<double> origin_;
    std::optional<double> dragged_;
};

}  // namespace vireko
