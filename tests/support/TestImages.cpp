#include "tests/support/TestImages.h"

#include "tests/support/PngEncoder.h"

#include <cstdint>

namespace vireko::test {

QByteArray makePng(int width, int height, unsigned seed)
{
    QByteArray raw;
    std::uint32_t state = seed * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
        raw.append('\0');  // no filter
        for (int x = 0; x < width * 3; ++x) {
            state = state * 1664525u + 1013904223u;
            raw.append(static_cast<char>(state >> 24));
        }
    }
    return png::encode(width, height, raw);
}

}  // namespace vireko::test
