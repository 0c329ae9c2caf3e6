// The version strip's layout: one equal cell per version, a track from the first cell's centre to the last,
// and the version under a pointer position.
#pragma once

namespace vireko::CompareStrip {

inline constexpr double height = 50;
// The dot row's height, and the track's distance below the strip's top (across the dot row's middle).
inline constexpr double dotRow = 11;
inline constexpr double trackTop = 5.5;
inline constexpr double cellSpacing = 5;

struct Layout {
    double cell = 0;
    double trackFrom = 0;
    double trackTo = 0;
    bool operator==(const Layout&) const = default;
};

// With no versions the one cell is the whole strip and the track has no length.
Layout layout(double width, int count);
// The x of the centre of the cell at an index.
double cellCentre(double width, int count, int index);
// The version under x: positions before the strip give the first, after it the last.
int hit(double x, double width, int count);

}  // namespace vireko::CompareStrip
