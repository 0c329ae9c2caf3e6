// The drawer's arrangements from the session and item views: for the rail kind, the session rail bound to
// the shelf model, rebuilt whenever the model publishes.
#pragma once

#include "app/items/RailState.h"
#include "core/display/ShelfLayoutKind.h"

#include <functional>

namespace vireko {

class ResizeCursorTracker;
class ShelfModelAdapter;

// What DrawerContent::Actions::arrangement takes. `now` gives the clock the session rows write their times
// against. Kinds other than rail answer an empty node until their views exist.
std::function<std::unique_ptr<Node>(ShelfLayoutKind)> railArrangement(ShelfModelAdapter& adapter,
                                                                      std::uint32_t display,
                                                                      std::function<Date()> now,
                                                                      RailTileFactory tiles = {},
                                                                      ResizeCursorTracker* cursors = nullptr);

}  // namespace vireko
