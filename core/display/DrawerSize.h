// Content sizes of the open drawer per arrangement, the size a panel must hold per display style, and the
// card that fills a column.
#pragma once

#include "core/display/Geometry.h"
#include "core/display/ShelfLayoutKind.h"

#include <optional>

namespace vireko {

class DisplayStyle;

namespace DrawerSize {

// Height of the band for the undo message and notices, above or below the drawer content.
inline constexpr double messageRoom = 40;
inline constexpr double sideStacksWidth = 204;

// The content size (without the message band) of an arrangement on a screen; a visible frame, when given,
// limits the height to what lies between the pill gaps less the message room. Never negative.
Size expanded(ShelfLayoutKind kind, const Rect& screen, const std::optional<Rect>& visible);
// Large enough for every arrangement the style can show, message room included, so that switching the
// layout choice never resizes the panel.
Size panel(const DisplayStyle& style, const Rect& screen, const std::optional<Rect>& visible);
// A 4 : 3 card as wide as the column less the edges of the cards stacked behind it, height rounded.
Size fillingCard(double column, double behind);

}  // namespace DrawerSize

}  // namespace vireko
