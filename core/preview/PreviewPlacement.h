// Where the preview window goes on its screen, and how the thumbnail fills the picture it zooms from.
#pragma once

#include "core/display/Geometry.h"

#include <optional>

namespace vireko::PreviewPlacement {

// The window is at most the visible frame less this, in width and in height.
inline constexpr double margin = 80;
// A resize moves the window only when its origin is off by more than this on either axis.
inline constexpr double tolerance = 1.0;

// The window's frame centred in `visible` (y-up), keeping its size and only ever made smaller to fit.
Rect centred(const Rect& visible, const Rect& frame);
// After the window resized itself: the centred frame, or nothing when its origin is already within the
// tolerance (a size change alone leaves the frame as it is).
std::optional<Rect> recentred(const Rect& visible, const Rect& frame);
// Where a thumbnail of `thumbnail` size is drawn inside a picture of `target` size: scaled to fill it,
// centred, so the longer side is cropped. Empty when either size is empty.
Rect filled(Size target, Size thumbnail);

}  // namespace vireko::PreviewPlacement
