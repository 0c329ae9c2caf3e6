// The geometry of the arrival glow: the bloom oval around a lit rectangle, the per-axis factors that swell
// the glow's image by the same number of points on both axes, and the frame and pixel size of the bitmap
// the glow is rendered into. View coordinates (y down), lengths in points.
#pragma once

#include "core/display/Geometry.h"

#include <optional>

namespace vireko {

namespace GlowGeometry {

inline constexpr double bloomLengthening = 0.5;
inline constexpr double bloomDeepening = 1.5;
inline constexpr double bloomOpacity = 0.56;

// The rectangle of the bloom's ellipse: grown by half the radius along the long side and one and a half
// across it. A negative radius counts as 0.
Rect bloomOval(const Rect& around, double blurRadius);
// Horizontal and vertical scale factors of the glow image for a swell factor s.
Size spreadScale(double swell, const Rect& around, double blurRadius);

}  // namespace GlowGeometry

namespace GlowImage {

inline constexpr double shadowPerBlurRadius = 2.0;
inline constexpr double coreShare = 0.45;
inline constexpr double roomPerRadius = 3.0;

struct Layout {
    // Where the bitmap lies, in the inputs' coordinates.
    Rect frame;
    int pixelWidth = 0;
    int pixelHeight = 0;
    // Shadow blurs in device pixels: the core band's and the bloom's.
    double coreBlur = 0;
    double bloomBlur = 0;
    Rect bloom;
};

// The bitmap for a glow around `lit` with a core path whose bounding box is `coreBounds`, at `scale`
// device pixels per point; nothing for an empty lit rectangle, a scale of 0 or less, or no pixels.
std::optional<Layout> layout(const Rect& coreBounds, const Rect& lit, double radius, double scale);

}  // namespace GlowImage

}  // namespace vireko
