#include "core/views/TurnGridLayout.h"

#include "core/motion/ShelfMetrics.h"

#include <algorithm>
#include <cmath>

namespace vireko {

int TurnGridLayout::adaptiveColumns(double width, double thumb, double spacing)
{
    if (!(thumb > 0)) return 1;
    const double n = std::floor((width + spacing) / (thumb + spacing));
    return std::isfinite(n) && n >= 1 ? int(n) : 1;
}

TurnGridLayout::TurnGridLayout(double width, Size cell, int columns, double captionHeight)
    : cell_(cell),
      columns_(columns > 0 ? columns : adaptiveColumns(width, cell.width, ShelfMetrics::gridRowSpacing)),
      captionHeight_(captionHeight)
{
}

QList<TurnGridLayout::Placed> TurnGridLayout::place(const QList<Section>& sections) const
{
    QList<Placed> out;
    double y = padding;
    for (const Section& s : sections) {
        if (!out.isEmpty()) y += ShelfMetrics::gridSpacing;
        Placed p;
        p.captionY = y;
        y += captionHeight_;
        p.gridY = y;
        if (!s.folded && s.items > 0) {
            p.rows = (s.items + columns_ - 1) / columns_;
            p.gridY = y + ShelfMetrics::captionGap;
            y = p.gridY + p.rows * cell_.height + (p.rows - 1) * ShelfMetrics::gridRowSpacing;
        }
        p.bottom = y;
        out.append(p);
    }
    return out;
}

Rect TurnGridLayout::cell(const Placed& section, int index) const
{
    const int row = index / columns_;
    const int col = index % columns_;
    return Rect(col * (cell_.width + ShelfMetrics::gridRowSpacing),
                section.gridY + row * (cell_.height + ShelfMetrics::gridRowSpacing), cell_.width,
                cell_.height);
}

double TurnGridLayout::height(const QList<Placed>& placed)
{
    return placed.isEmpty() ? 2 * padding : placed.last().bottom + padding;
}

}  // namespace vireko
