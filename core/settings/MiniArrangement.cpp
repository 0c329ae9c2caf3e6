// Decks and tile rows of the previews' drawer content.
#include "core/settings/MiniArrangement.h"

#include "core/motion/Motion.h"
#include "core/motion/ShelfMetrics.h"

#include <algorithm>

namespace vireko::MiniArrangement {

Deck deck(int count, bool fanned, bool lifted, bool vertical)
{
    count = std::max(1, count);
    const bool spread = fanned || count == 1;
    const int shown = spread ? count : std::min(count, 2);
    const Size c = ShelfMetrics::cardSizeFor(vertical);
    const double step = lifted ? ShelfMetrics::deckLift + Motion::deckOffset : ShelfMetrics::deckLift;
    const double tilt = lifted ? ShelfMetrics::deckExtraTilt + Motion::deckTilt : ShelfMetrics::deckExtraTilt;
    const double gap = ShelfMetrics::deckGap;
    Deck d;
    d.card = c;
    for (int i = shown - 1; i >= 0; --i) {
        DeckCard card;
        card.variant = i;
        card.brightness = i == 0 && lifted && !spread ? Motion::deckDim : 0;
        card.rotation = spread ? 0 : (vertical ? -tilt * i : tilt * i);
        if (spread)
            card.offset = vertical ? Point{0, i * (c.height + gap)} : Point{i * (c.width + gap), 0};
        else
            card.offset = vertical ? Point{-2.0 * i, step * i} : Point{step * i, -2.0 * i};
        d.cards.push_back(card);
    }
    if (spread)
        d.frame = vertical ? Size{c.width, ShelfMetrics::stripLength(count, c.height)}
                           : Size{ShelfMetrics::stripLength(count, c.width), c.height};
    else
        d.frame = vertical ? Size{c.width, ShelfMetrics::deckHeight(c.width, c.height)}
                           : Size{c.width + ShelfMetrics::deckLift, c.height};
    d.badgeOpacity = spread ? 0 : 1;
    return d;
}

std::vector<int> turnRows(int items, int columns)
{
    columns = std::max(1, columns);
    std::vector<int> rows;
    for (int left = std::max(0, items); left > 0; left -= columns)
        rows.push_back(std::min(columns, left));
    return rows;
}

double tileOpacity(int variant)
{
    static constexpr double shades[] = {0.2, 0.14, 0.17};
    return shades[std::abs(variant) % 3];
}

}  // namespace vireko::MiniArrangement
