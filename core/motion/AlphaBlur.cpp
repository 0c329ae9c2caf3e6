#include "core/motion/AlphaBlur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vireko::AlphaBlur {

std::array<int, 3> boxWidths(double sigma)
{
    if (!(sigma > 0) || !std::isfinite(sigma)) return {1, 1, 1};
    constexpr int n = 3;
    // Three boxes of width w have a variance of n (w² − 1) / 12; mix two odd widths wl and wl + 2 so the sum
    // meets σ² as closely as whole widths allow.
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    lower = std::max(lower, 1);
    const int upper = lower + 2;
    const double mIdeal =
        (12 * sigma * sigma - n * lower * lower - 4.0 * n * lower - 3.0 * n) / (-4.0 * lower - 4);
    const int m = std::clamp(static_cast<int>(std::lround(mIdeal)), 0, n);
    std::array<int, 3> widths{};
    for (int i = 0; i < n; ++i) widths[i] = i < m ? lower : upper;
    return widths;
}

namespace {

// One box pass over `count` values `step` apart in `in`, written densely to `out`; outside is zero. Sums
// stay whole numbers and are divided with rounding, so repeated passes do not drift.
void boxLine(const std::uint8_t* in, std::uint8_t* out, int count, std::ptrdiff_t step, int radius)
{
    const int width = 2 * radius + 1;
    const int half = width / 2;
    int sum = 0;
    for (int i = 0; i < std::min(radius, count); ++i) sum += in[i * step];
    for (int i = 0; i < count; ++i) {
        const int enter = i + radius;
        if (enter < count) sum += in[enter * step];
        const int leave = i - radius - 1;
        if (leave >= 0) sum -= in[leave * step];
        out[i] = static_cast<std::uint8_t>((sum + half) / width);
    }
}

}  // namespace

void blur(std::uint8_t* alpha, int width, int height, std::ptrdiff_t stride, double sigma)
{
    if (!alpha || width <= 0 || height <= 0) return;
    const std::array<int, 3> widths = boxWidths(sigma);
    if (widths[2] <= 1) return;
    std::vector<std::uint8_t> line(static_cast<std::size_t>(std::max(width, height)));
    for (int w : widths) {
        const int radius = (w - 1) / 2;
        if (radius == 0) continue;
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = alpha + y * stride;
            boxLine(row, line.data(), width, 1, radius);
            std::copy_n(line.data(), width, row);
        }
        for (int x = 0; x < width; ++x) {
            std::uint8_t* column = alpha + x;
            boxLine(column, line.data(), height, stride, radius);
            for (int y = 0; y < height; ++y) column[y * stride] = line[y];
        }
    }
}

}  // namespace vireko::AlphaBlur
