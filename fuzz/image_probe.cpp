// Fuzzes the image probe over arbitrary bytes: whatever the header declares, measuring never fails loudly,
// a size beyond the pixel budget is never decoded, and a decoded thumbnail keeps within its bounds.
#include "core/engine/ImageProbe.h"

#include <cstdint>
#include <cstdlib>

using namespace vireko;

namespace {

void check(bool condition)
{
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto source = ImageProbe::source(bytes);
    if (!source) return 0;
    const ImageProbe::PixelSize pixels = ImageProbe::pixelSize(*source);
    check(pixels.width > 0 && pixels.height > 0);
    const auto thumbnail = ImageProbe::thumbnail(*source, 64, 0);
    if (!ImageProbe::withinBudget(*source)) check(!thumbnail);
    if (thumbnail) {
        check(thumbnail->width > 0 && thumbnail->height > 0);
        check(thumbnail->width <= 64 && thumbnail->height <= 64);
        check(thumbnail->rgba.size() == thumbnail->width * thumbnail->height * 4);
    }
    return 0;
}
