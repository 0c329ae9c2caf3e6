// The schematic drawer content of the settings previews: the session rail, the column, the stacks and the
// side stacks drawn as grey bars and tiles, laid out at the real drawer's size and spacing, as a list of
// marks for a painter.
#pragma once

#include "core/display/Geometry.h"
#include "core/display/ShelfLayoutKind.h"

#include <optional>
#include <vector>

namespace vireko::MiniArrangement {

struct DeckCard {
    // From the deck's top-left corner, before the rotation.
    Point offset;
    // Degrees, about the bottom-leading corner (horizontal) or the top-trailing corner (vertical).
    double rotation = 0;
    double brightness = 0;
    int variant = 0;
    // Cards that only a spread deck shows fade in as it fans.
    double opacity = 1;
};

struct Deck {
    // Drawn back to front: the last card is on top.
    std::vector<DeckCard> cards;
    Size card;
    Size frame;
    // The count badge shows on a deck that is not spread.
    double badgeOpacity = 0;
};

// `fanned` and `lifted` run from 0 (no) to 1 (yes) and may pass beyond while a spring settles: the cards
// move between their stacked and spread places as they do.
Deck deck(int count, double fanned, double lifted, bool vertical);
// Tiles in each row of a turn of n items in rows of `columns` (at least 1).
std::vector<int> turnRows(int items, int columns);
// Tile opacity by variant: 0.2, 0.14, 0.17 in turn.
double tileOpacity(int variant);

// The colour tokens of the shelf's style that the marks are filled with; tiles are white at their own level.
enum class Ink {
    primaryText,
    secondaryText,
    tertiaryText,
    hairline,
    selectedRow,
    labelBackground,
    accent,
    white
};
enum class Figure { capsule, rect, roundedRect, circle };

struct Mark {
    Figure figure = Figure::rect;
    // Drawer points, origin at the drawer's top-left corner, y down; before the rotation.
    Rect rect;
    Ink ink = Ink::white;
    // Multiplies the ink's own opacity.
    double opacity = 1;
    double corner = 0;
    // Degrees clockwise about `pivot`.
    double rotation = 0;
    Point pivot;
    std::optional<Rect> clip;
};

struct Content {
    ShelfLayoutKind kind = ShelfLayoutKind::rail;
    // The open drawer's size.
    Size size;
    // The band at the top that the notch or the top edge takes, and the room above it.
    double band = 0;
    double bandTop = 0;
    // 0 … 1, animated: the second session row is selected, or the second deck fans out.
    double beat = 0;
    // 0 … 1, animated: the second deck is lifted.
    double lifted = 0;
};

std::vector<Mark> marks(const Content& content);

}  // namespace vireko::MiniArrangement
