#include "core/engine/ImageProbe.h"

#include "core/model/AtomicFile.h"
#include "core/model/RegularFile.h"

#include <cstring>
#include <mutex>
#include <vips/vips8>
// After vips8, which declares the types it uses.
#include <vips/vector.h>

using namespace vips;

namespace vireko {

namespace {

// The loaders of the formats the shelf shows, in their from-memory form; every other loader stays blocked.
constexpr const char* allowedLoaders[] = {
    "VipsForeignLoadPngBuffer",  "VipsForeignLoadJpegBuffer", "VipsForeignLoadNsgifBuffer",
    "VipsForeignLoadWebpBuffer", "VipsForeignLoadHeifBuffer", "VipsForeignLoadSvgBuffer",
    "VipsForeignLoadPdfBuffer",
};

void ignoreMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer)
{
}

bool startVips()
{
    static bool started = false;
    static std::once_flag once;
    std::call_once(once, [] {
        if (VIPS_INIT("vireko") != 0) return;
        // A file rewritten at the same path must be read again, not answered from the operation cache.
        vips_cache_set_max(0);
        // The generated vector code is not safe while several threads run libvips, as they do in the
        // application (it has crashed freeing its code); a process that runs libvips on one thread only
        // turns it back on (useOneThread()).
        vips_vector_set_enabled(FALSE);
        vips_operation_block_set("VipsForeignLoad", TRUE);
        for (const char* loader : allowedLoaders)
            vips_operation_block_set(loader, FALSE);
        // Broken files are expected here; their warnings are no news.
        g_log_set_handler("VIPS",
                          GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO),
                          ignoreMessage, nullptr);
        started = true;
    });
    return started;
}

// A blob that borrows the bytes: the caller keeps them alive while the image is used.
class Blob {
public:
    explicit Blob(const QByteArray& data)
        : blob_(vips_blob_new(nullptr, data.constData(), size_t(data.size())))
    {
    }
    ~Blob() { vips_area_unref(VIPS_AREA(blob_)); }
    Blob(const Blob&) = delete;
    Blob& operator=(const Blob&) = delete;
    VipsBlob* get() const { return blob_; }

private:
    VipsBlob* blob_;
};

// Runs a libvips step; a failure leaves nothing behind in the shared error buffer.
template <typename Step>
auto attempt(Step step) -> std::optional<decltype(step())>
{
    if (!startVips()) return std::nullopt;
    try {
        return step();
    } catch (const VError&) {
        vips_error_clear();
        return std::nullopt;
    }
}

// Every pixel of the image computed on this thread, without libvips' worker pool: with several workers
// the PNG loader's decode errors can get lost, leaving a black image that passes for a good one, and for a
// picture the size of a thumbnail, waking the workers costs more than the pixels. Rows packed.
QByteArray pixelsSerially(const VImage& image)
{
    const VRegion region = VRegion::new_from_image(image);
    const VipsRect whole{0, 0, image.width(), image.height()};
    region.prepare(&whole);
    const auto rowBytes = size_t(VIPS_IMAGE_SIZEOF_LINE(image.get_image()));
    QByteArray pixels(qsizetype(rowBytes * size_t(image.height())), Qt::Uninitialized);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(pixels.data() + size_t(y) * rowBytes, VIPS_REGION_ADDR(region.get_region(), 0, y),
                    rowBytes);
    return pixels;
}

// The image decoded in full on this thread, as a new image in memory. Only the decode of a thumbnail runs
// this way; other libvips work in the process keeps its workers.
VImage computeSerially(const VImage& image)
{
    const QByteArray pixels = pixelsSerially(image);
    VipsImage* copy =
        vips_image_new_from_memory_copy(pixels.constData(), size_t(pixels.size()), image.width(),
                                        image.height(), image.bands(), image.format());
    if (!copy) throw VError();
    return VImage(copy).copy(VImage::option()->set("interpretation", image.interpretation()));
}

// The thumbnail as an 8-bit sRGB image, decoded in full (a truncated file fails rather than turning grey).
VImage makeThumbnail(const QByteArray& data, qint64 maxPixel)
{
    const int side = int(std::clamp<qint64>(maxPixel, 1, VIPS_MAX_COORD));
    const Blob blob(data);
    VImage image = VImage::thumbnail_buffer(blob.get(), side,
                                            VImage::option()
                                                ->set("height", side)
                                                ->set("size", VIPS_SIZE_DOWN)
                                                // The loader sees only this string; thumbnail's own
                                                // fail_on does not reach it.
                                                ->set("option_string", "fail_on=truncated"));
    if (image.interpretation() != VIPS_INTERPRETATION_sRGB)
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    if (image.format() != VIPS_FORMAT_UCHAR) image = image.cast(VIPS_FORMAT_UCHAR);
    // Decode now, while the borrowed bytes are certainly alive.
    return computeSerially(image);
}

bool saveJPEG(VImage image, const QString& path)
{
    if (image.has_alpha())
        image = image.flatten(VImage::option()->set("background", std::vector<double>{255.0}));
    if (image.bands() > 3) image = image.extract_band(0, VImage::option()->set("n", 3));
    if (image.format() != VIPS_FORMAT_UCHAR) image = image.cast(VIPS_FORMAT_UCHAR);
    void* buffer = nullptr;
    size_t length = 0;
    image.write_to_buffer(".jpg", &buffer, &length, VImage::option()->set("Q", 80)->set("strip", true));
    const QByteArray bytes(static_cast<const char*>(buffer), qsizetype(length));
    g_free(buffer);
    // Thumbnails are made again from their item when lost: no need to wait for the disk.
    return writeAtomically(path, bytes, nullptr, 0666, Durability::cacheOnly);
}

}  // namespace

bool ImageProbe::useOneThread()
{
    if (!startVips()) return false;
    vips_concurrency_set(1);
    vips_vector_set_enabled(TRUE);
    return true;
}

std::optional<ImageProbe::Source> ImageProbe::source(const QByteArray& data)
{
    if (data.isEmpty()) return std::nullopt;
    const auto size = attempt([&] {
        // Opening reads the header only; the pixels stay undecoded.
        const VImage image = VImage::new_from_buffer(data.constData(), size_t(data.size()), "");
        PixelSize size{image.width(), image.height()};
        // Orientations 5 to 8 turn the picture by a quarter.
        if (vips_image_get_typeof(image.get_image(), VIPS_META_ORIENTATION) &&
            image.get_int(VIPS_META_ORIENTATION) >= 5)
            std::swap(size.width, size.height);
        return size;
    });
    if (!size) return std::nullopt;
    return Source(data, *size);
}

std::optional<ImageProbe::Source> ImageProbe::sourceAt(const QString& path)
{
    // Read with read(2): the bytes are copied out of the file before anything decodes them, and a pipe
    // named like an image is never opened for reading, so it cannot stall a caller.
    const auto data = readRegularFile(path);
    if (!data) return std::nullopt;
    return source(*data);
}

bool ImageProbe::withinBudget(const Source& source)
{
    const PixelSize size = source.size_;
    // Each side below the budget first, so that the product cannot overflow.
    return size.width > 0 && size.height > 0 && size.width <= pixelBudget && size.height <= pixelBudget &&
           size.width * size.height <= pixelBudget;
}

std::optional<ImageProbe::Image> ImageProbe::thumbnail(const Source& source, qint64 maxPixel,
                                                       qint64 minimumSide)
{
    if (!withinBudget(source)) return std::nullopt;
    if (minimumSide > 0 && std::max(source.size_.width, source.size_.height) < minimumSide)
        return std::nullopt;
    return attempt([&] {
        VImage image = makeThumbnail(source.data_, maxPixel);
        if (!image.has_alpha()) image = image.bandjoin_const({255.0});
        if (image.bands() > 4) image = image.extract_band(0, VImage::option()->set("n", 4));
        return Image{image.width(), image.height(), pixelsSerially(image)};
    });
}

std::optional<ImageProbe::Image> ImageProbe::thumbnailAt(const QString& path, qint64 maxPixel,
                                                         qint64 minimumSide)
{
    const auto opened = sourceAt(path);
    if (!opened) return std::nullopt;
    return thumbnail(*opened, maxPixel, minimumSide);
}

bool ImageProbe::writeJPEG(const Image& image, const QString& path)
{
    if (image.width <= 0 || image.height <= 0 || image.width > VIPS_MAX_COORD ||
        image.height > VIPS_MAX_COORD || image.rgba.size() != image.width * image.height * 4)
        return false;
    return attempt([&] {
               // new_from_memory borrows the pixels; saving finishes before `image` can go away.
               VImage pixels = VImage::new_from_memory(const_cast<char*>(image.rgba.constData()),
                                                       size_t(image.rgba.size()), int(image.width),
                                                       int(image.height), 4, VIPS_FORMAT_UCHAR)
                                   .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
               return saveJPEG(pixels, path);
           })
        .value_or(false);
}

bool ImageProbe::writeThumbnail(const Source& source, const QString& path, qint64 maxPixel)
{
    if (!withinBudget(source)) return false;
    return attempt([&] { return saveJPEG(makeThumbnail(source.data_, maxPixel), path); }).value_or(false);
}

}  // namespace vireko
