// Where the turn grid puts its sections: each turn's caption row and, unless it is folded, its tiles in rows
// of a fixed or an adaptive number of columns, with the grid's spacings and padding.
#pragma once

#include "core/display/Geometry.h"

#include <QList>

namespace vireko {

struct TurnGridLayout {
    // Tiles wider than this show their title.
    static constexpr double titleThreshold = 120;
    // Above the first and below the last section.
    static constexpr double padding = 2;

    struct Section {
        bool folded = false;
        int items = 0;
    };
    struct Placed {
        double captionY = 0;
        double gridY = 0;  // where the first row of tiles starts; the caption's bottom for a folded one
        double bottom = 0;
        int rows = 0;
    };

    // How many tiles of exactly `thumb` wide fit in `width` with `spacing` between them; at least 1.
    static int adaptiveColumns(double width, double thumb, double spacing);
    static bool showsTitle(double thumbWidth) { return thumbWidth > titleThreshold; }

    // `columns` is the caller's fixed count, 0 for the adaptive one.
    TurnGridLayout(double width, Size cell, int columns, double captionHeight);
    int columns() const { return columns_; }
    QList<Placed> place(const QList<Section>& sections) const;
    // The frame of a section's n-th tile, from the section's `gridY`.
    Rect cell(const Placed& section, int index) const;
    // The content's height for the placed sections.
    static double height(const QList<Placed>& placed);

private:
    Size cell_;
    int columns_ = 1;
    double captionHeight_ = 0;
};

}  // namespace vireko
