#include "core/display/NativeResolution.h"

#include <QtGlobal>
#include <algorithm>

namespace vireko::NativeResolution {

std::optional<PixelSize> pick(const std::vector<DisplayModeSize>& modes)
{
    auto pickAmong = [&](auto&& keep) -> std::optional<PixelSize> {
        const DisplayModeSize* best = nullptr;
        qint64 bestArea = 0;
        for (const DisplayModeSize& mode : modes) {
            if (!keep(mode)) continue;
            const qint64 area = qint64(mode.pixelWidth) * qint64(mode.pixelHeight);
            if (!best || area > bestArea) {
                best = &mode;
                bestArea = area;
            }
        }
        if (!best) return std::nullopt;
        return PixelSize{best->pixelWidth, best->pixelHeight};
    };
    if (auto native = pickAmong([](const DisplayModeSize& m) { return m.isNative; })) return native;
    if (auto oneToOne = pickAmong(
            [](const DisplayModeSize& m) { return m.pixelWidth == m.width && m.pixelHeight == m.height; }))
        return oneToOne;
    return pickAmong([](const DisplayModeSize&) { return true; });
}

}  // namespace vireko::NativeResolution
