// The layout numbers of the schematic drawer content in the settings previews: the decks of cards and the
// rows of tiles of a turn, at the real drawer's size and spacing.
#pragma once

#include "core/display/Geometry.h"

#include <vector>

namespace vireko::MiniArrangement {

struct DeckCard {
    // From the deck's top-left corner, before the rotation.
    Point offset;
    // Degrees, about the bottom-leading corner (horizontal) or the top-trailing corner (vertical).
    double rotation = 0;
    double brightness = 0;
    int variant = 0;
};

struct Deck {
    // Drawn back to front: the last card is on top.
    std::vector<DeckCard> cards;
    Size card;
    Size frame;
    // The count badge shows on a deck that is not spread.
    double badgeOpacity = 0;
};

Deck deck(int count, bool fanned, bool lifted, bool vertical);
// Tiles in each row of a turn of n items in rows of `columns` (at least 1).
std::vector<int> turnRows(int items, int columns);
// Tile opacity by variant: 0.2, 0.14, 0.17 in turn.
double tileOpacity(int variant);

}  // namespace vireko::MiniArrangement
