// Hover held still while the user scrolls: frozen at the pointer, thawed by the next real pointer movement.
#pragma once

#include "core/display/Geometry.h"

#include <optional>

namespace vireko {

class HoverFreeze {
public:
    bool isFrozen() const { return frozenAt_.has_value(); }
    // Freezes at the pointer; a freeze already in place keeps its first point.
    void scrolled(Point pointer)
    {
        if (!frozenAt_) frozenAt_ = pointer;
    }
    // Thaws when the pointer really moved; a report of the very same point keeps the freeze.
    void moved(Point to)
    {
        if (frozenAt_ && (to.x != frozenAt_->x || to.y != frozenAt_->y)) frozenAt_.reset();
    }
    void reset() { frozenAt_.reset(); }

    bool operator==(const HoverFreeze&) const = default;

private:
    std::optional<Point> frozenAt_;
};

}  // namespace vireko
