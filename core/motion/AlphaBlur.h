// A Gaussian blur of an 8-bit alpha buffer approximated by three successive box blurs per axis, with the
// box sizes chosen so that the three passes have the Gaussian's variance. Pixels outside the buffer count
// as transparent, so a glow fades out toward the buffer's edges instead of smearing them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vireko::AlphaBlur {

// Widths (odd, in pixels) of the three boxes that together stand for a Gaussian of standard deviation sigma.
// A sigma that is not positive and finite gives boxes of width 1, which change nothing.
std::array<int, 3> boxWidths(double sigma);

// Blurs `width` × `height` alpha values in place; rows start `stride` bytes apart.
void blur(std::uint8_t* alpha, int width, int height, std::ptrdiff_t stride, double sigma);

// The standard deviation of a shadow blur given as a blur radius (Core Graphics' convention: half of it).
constexpr double sigmaForShadowBlur(double blur)
{
    return blur / 2;
}

}  // namespace vireko::AlphaBlur
