// What the item views, which stand above the shelf model, lend it: where their tiles are on screen and the
// drag of an item out to another program. The composition root hands them to the model's adapter.
#pragma once

#include "core/shelf/ShelfPorts.h"

#include <functional>
#include <memory>

namespace vireko {

struct ItemViewPorts {
    // Where the item tiles are; it outlives every adapter it is handed to.
    AnchorPort& anchors;
    // Makes an adapter's own drag out, which calls `ended` when a drag ends, whatever became of it.
    std::function<std::unique_ptr<DragOutPort>(std::function<void()> ended)> makeDragOut;
};

}  // namespace vireko
