// Pixel sizes, thumbnails and JPEG files of images, decoded with libvips from bytes held in memory.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace vireko {

// Images come from outside (the agent writes them): only the formats the shelf shows are decoded, every
// failure gives nothing or false, and files are read with ordinary reads into memory, never mapped, so a
// file cut short while it is read cannot bring the process down.
class ImageProbe {
public:
    struct PixelSize {
        qint64 width = 0;
        qint64 height = 0;
        bool operator==(const PixelSize&) const = default;
    };

    // Encoded image bytes whose header has been read.
    class Source {
    public:
        const QByteArray& data() const { return data_; }

    private:
        friend class ImageProbe;
        Source(QByteArray data, PixelSize size, bool plain)
            : data_(std::move(data)), size_(size), plain_(plain)
        {
        }
        QByteArray data_;
        PixelSize size_;
        // An 8-bit sRGB JPEG or PNG with nothing to turn or convert: its pixels are used as decoded.
        bool plain_ = false;
    };

    // Decoded pixels: 8-bit sRGB with alpha, rows packed (4 × width bytes each).
    struct Image {
        qint64 width = 0;
        qint64 height = 0;
        QByteArray rgba;
    };

    // Images of more pixels than this are measured from their header but never decoded: a small file can
    // declare a canvas whose pixels alone would take many gigabytes. At 4 bytes a pixel a decode stays
    // below about 400 MB.
    static constexpr qint64 pixelBudget = 100'000'000;

    ImageProbe() = delete;

    // For a process whose only libvips work is on one thread (the thumbnail helper): no worker pool, and
    // the faster vector code, which is safe there. False when libvips cannot start.
    static bool useOneThread();

    // Nothing when the bytes are no image of a format the shelf decodes.
    static std::optional<Source> source(const QByteArray& data);
    // The file's bytes as a source; nothing when it cannot be read or is no such image.
    static std::optional<Source> sourceAt(const QString& path);

    // The size the first image shows upright: width and height swapped when its orientation turns it by a
    // quarter. Read from the header, without decoding the pixels.
    static PixelSize pixelSize(const Source& source) { return source.size_; }

    // Whether the header's size allows a decode.
    static bool withinBudget(const Source& source);

    // The first image with its orientation applied, its longer side at most `maxPixel` and never enlarged.
    // With `minimumSide` above 0, an image whose longer side is shorter gives nothing; beyond the pixel
    // budget, nothing.
    static std::optional<Image> thumbnail(const Source& source, qint64 maxPixel, qint64 minimumSide);
    static std::optional<Image> thumbnailAt(const QString& path, qint64 maxPixel, qint64 minimumSide);

    // A JPEG of quality 0.8, written atomically; transparent pixels are laid on white.
    static bool writeJPEG(const Image& image, const QString& path);
    // The thumbnail of the source written as a JPEG; false beyond the pixel budget.
    static bool writeThumbnail(const Source& source, const QString& path, qint64 maxPixel = 360);
};

}  // namespace vireko
