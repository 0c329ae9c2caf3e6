// How the compare viewer has its version files decoded, away from the thread that shows them.
#pragma once

#include "core/compare/CompareImage.h"
#include "core/display/Geometry.h"

#include <QUrl>
#include <functional>
#include <optional>

namespace vireko {

struct CompareDecoded {
    std::optional<CompareImage> image;
    // The full image's size, upright; not the size of the decoded picture.
    std::optional<Size> pixels;
};

class CompareDecoder {
public:
    using Done = std::function<void(CompareDecoded)>;
    virtual ~CompareDecoder() = default;
    // Decodes the file at most maxPixel on its longer side; `done` runs later on the caller's thread.
    virtual void decode(const QUrl& file, double maxPixel, Done done) = 0;
};

}  // namespace vireko
