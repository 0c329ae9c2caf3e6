// Where a tip's bubble sits: its text exactly over the label's text, kept inside bounds and pushed below one
// rectangle to avoid (the display's notch). View coordinates: origin at the top left, y down.
#pragma once

#include "core/display/Geometry.h"

#include <optional>

namespace vireko::TipPlacement {

// The edge of the label the text origin is measured from: the top-left corner of the text (the bubble hangs
// down from it) or the bottom-left corner (the bubble grows upward).
enum class Edge { top, bottom };

Rect frame(const Size& size, const Point& textOrigin, Edge edge, const Size& padding, const Rect& bounds,
           const std::optional<Rect>& avoid);

}  // namespace vireko::TipPlacement
