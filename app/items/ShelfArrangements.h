// The drawer's arrangement for every layout kind, bound to the shelf model and rebuilt whenever it
// publishes: the session rail, the turn stacks across a wide drawer or down a side one, and the edge
// column of the side pills.
#pragma once

#include "app/items/RailState.h"
#include "core/display/ShelfLayoutKind.h"

#include <functional>
#include <memory>

namespace vireko {

class ResizeCursorTracker;
class ShelfModelAdapter;

// What DrawerContent::Actions::arrangement takes; `now` is the clock the session rows and chips write
// their times against, `cursors` the panel's resize-cursor tracker that the rail's divider registers with.
std::function<std::unique_ptr<Node>(ShelfLayoutKind)> shelfArrangements(ShelfModelAdapter& adapter,
                                                                         std::uint32_t display,
                                                                         std::function<Date()> now,
                                                                         ResizeCursorTracker* cursors = nullptr);

}  // namespace vireko
