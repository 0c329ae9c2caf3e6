// A display's native pixel size, picked from the display modes the platform lists.
#pragma once

#include <optional>
#include <vector>

namespace vireko {

// One display mode: its size in points and in pixels, and whether the platform marks it native.
struct DisplayModeSize {
    int width = 0;
    int height = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    bool isNative = false;
    bool operator==(const DisplayModeSize&) const = default;
};

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

namespace NativeResolution {

// The largest of the native modes, else of the modes drawn one pixel per point, else of all modes; on equal
// areas the earlier mode wins. Nothing for an empty list.
std::optional<PixelSize> pick(const std::vector<DisplayModeSize>& modes);

}  // namespace NativeResolution

}  // namespace vireko
