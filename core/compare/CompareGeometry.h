// Where the compare viewer sits on the screen: its surface beside the drawer, the panel frames of rest and
// zoom, the region that counts as the shelf, and the common layout of two images. Screen coordinates, y up.
#pragma once

#include "core/display/Geometry.h"

#include <QList>
#include <optional>

namespace vireko::CompareGeometry {

// Space between the surface and the panel's edge, and between the surface and the area it is centred in.
inline constexpr double margin = 32;
// Space kept between the drawer and a band beside it.
inline constexpr double gap = 12;
inline constexpr Size maxSize{840, 640};
// The smallest surface a band must hold, with the margins, to be chosen.
inline constexpr Size minSize{560, 380};

// The transform that makes surface-sized content look as if it sat on the thumbnail: a scale about the
// content's centre, then an offset in view coordinates (y down).
struct Zoom {
    double scale = 1;
    Size offset;
    bool operator==(const Zoom&) const = default;
};

// Two images laid out at one common scale, centred on each other.
struct Overlay {
    Rect a;
    Rect b;
    bool operator==(const Overlay&) const = default;
};

// The rectangle the viewer's content is laid out in, inside the visible frame and clear of the drawer
// when a band beside it is large enough.
Rect surface(const Rect& visible, const std::optional<Rect>& drawer);
// The panel's settled frame: the surface with a margin on every side.
Rect restFrame(const Rect& surface);
// The panel's frame while zooming: centred on the surface, holding the rest frame and the thumbnail.
Rect reach(const Rect& surface, const std::optional<Rect>& thumbnail);
Zoom zoom(const std::optional<Rect>& thumbnail, const Rect& surface);
// The drawer, the surface and the empty strips between them (two to four rectangles).
QList<Rect> bridge(const Rect& drawer, const Rect& surface);
// Nothing when a side of either image or of the box is not positive.
std::optional<Overlay> overlay(Size a, Size b, const Rect& box);

}  // namespace vireko::CompareGeometry
