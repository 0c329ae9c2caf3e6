#include "core/engine/ImageProbe.h"

#include "core/model/AtomicFile.h"
#include "core/model/RegularFile.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <memory>
#include <type_traits>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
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

// The size of a thumbnail as libvips' thumbnail gives it: the longer side made `side`, the shorter scaled
// by the same factor and rounded, never enlarged.
ImageProbe::PixelSize fittedSize(ImageProbe::PixelSize size, qint64 side)
{
    const qint64 longer = std::max(size.width, size.height);
    if (longer <= side) return size;
    const auto scaled = [&](qint64 length) {
        return std::max<qint64>(1, qint64(std::lround(double(length) * double(side) / double(longer))));
    };
    return size.width >= size.height ? ImageProbe::PixelSize{side, scaled(size.height)}
                                     : ImageProbe::PixelSize{scaled(size.width), side};
}

// For each output position along one axis, the input positions it covers and how much of each: the
// input span [i·n/m, (i+1)·n/m) averaged, its ends weighed by the part they cover. Every position has
// `width` weights (the widest span's count, at most the input's), the ones outside its span 0, and they
// never reach past the input.
struct Taps {
    std::vector<int> first;
    std::vector<float> weights;
    int width = 0;
};

Taps areaTaps(qint64 input, qint64 output)
{
    Taps taps;
    const double step = double(input) / double(output);
    taps.width = int(std::min<qint64>(input, qint64(std::ceil(step)) + 1));
    taps.first.resize(size_t(output));
    taps.weights.assign(size_t(output) * size_t(taps.width), 0.0f);
    for (qint64 i = 0; i < output; ++i) {
        const double begin = double(i) * step;
        const double end = std::min(double(input), begin + step);
        // The last span's first input is kept far enough from the end to read `width` inputs.
        const int first = std::min(int(begin), int(std::max<qint64>(0, input - taps.width)));
        taps.first[size_t(i)] = first;
        float* weight = &taps.weights[size_t(i) * size_t(taps.width)];
        for (int k = 0; k < taps.width && first + k < input; ++k) {
            const double x = first + k;
            weight[k] = float(std::max(0.0, std::min(end, x + 1) - std::max(begin, x)) / step);
        }
    }
    return taps;
}

// Rows of `bands` (3 or 4) 8-bit channels made RGBA of `to`, each output pixel the average of the input
// area it covers, weighed by opacity so that the colour of transparent pixels never shows.
QByteArray areaResize(const QByteArray& pixels, ImageProbe::PixelSize from, int bands,
                      ImageProbe::PixelSize to)
{
    const auto* in = reinterpret_cast<const uchar*>(pixels.constData());
    QByteArray out(qsizetype(to.width * to.height * 4), Qt::Uninitialized);
    auto* target = reinterpret_cast<uchar*>(out.data());
    if (from == to) {
        for (qint64 i = 0; i < to.width * to.height; ++i) {
            std::memcpy(target + i * 4, in + i * bands, 3);
            target[i * 4 + 3] = bands == 4 ? in[i * bands + 3] : 255;
        }
        return out;
    }
    const Taps across = areaTaps(from.width, to.width);
    const Taps down = areaTaps(from.height, to.height);
    // Every input row reduced across once, premultiplied; then each output row sums the rows it covers.
    const size_t rowFloats = size_t(to.width) * 4;
    // Every element is written before it is read.
    const std::unique_ptr<float[]> reduced(new float[size_t(from.height) * rowFloats]);
    const auto reduceRows = [&](auto bandCount) {
        constexpr int n = decltype(bandCount)::value;
        for (qint64 y = 0; y < from.height; ++y) {
            const uchar* line = in + y * from.width * n;
            float* row = &reduced[size_t(y) * rowFloats];
            for (qint64 x = 0; x < to.width; ++x) {
                const float* weight = &across.weights[size_t(x) * size_t(across.width)];
                const uchar* p = line + qint64(across.first[size_t(x)]) * n;
#if defined(__SSE2__)
                if constexpr (n == 3) {
                    // The three channels side by side in one register; the fourth lane, 0, is the alpha
                    // that the opaque output sets itself.
                    const __m128i zero = _mm_setzero_si128();
                    __m128 sum = _mm_setzero_ps();
                    for (int k = 0; k < across.width; ++k, p += n) {
                        __m128i v = _mm_cvtsi32_si128(int(p[0] | (p[1] << 8) | (p[2] << 16)));
                        v = _mm_unpacklo_epi16(_mm_unpacklo_epi8(v, zero), zero);
                        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_cvtepi32_ps(v), _mm_set1_ps(weight[k])));
                    }
                    _mm_storeu_ps(row + x * 4, sum);
                    continue;
                }
#endif
                float s0 = 0, s1 = 0, s2 = 0, s3 = 0;
                for (int k = 0; k < across.width; ++k, p += n) {
                    const float w = n == 4 ? weight[k] * float(p[n - 1]) : weight[k];
                    s0 += w * float(p[0]);
                    s1 += w * float(p[1]);
                    s2 += w * float(p[2]);
                    s3 += w;
                }
                float* r = row + x * 4;
                r[0] = s0, r[1] = s1, r[2] = s2, r[3] = s3;
            }
        }
    };
    if (bands == 4)
        reduceRows(std::integral_constant<int, 4>());
    else
        reduceRows(std::integral_constant<int, 3>());
    std::vector<float> sums(rowFloats);
    for (qint64 y = 0; y < to.height; ++y) {
        std::fill(sums.begin(), sums.end(), 0.0f);
        const float* weight = &down.weights[size_t(y) * size_t(down.width)];
        for (int k = 0; k < down.width; ++k) {
            if (weight[k] == 0) continue;
            const float* row = &reduced[size_t(down.first[size_t(y)] + k) * rowFloats];
            size_t i = 0;
#if defined(__SSE2__)
            const __m128 w = _mm_set1_ps(weight[k]);
            for (; i < rowFloats; i += 4)
                _mm_storeu_ps(&sums[i], _mm_add_ps(_mm_loadu_ps(&sums[i]), _mm_mul_ps(w, _mm_loadu_ps(row + i))));
#endif
            for (; i < rowFloats; ++i)
                sums[i] += weight[k] * row[i];
        }
        uchar* line = target + y * to.width * 4;
        for (qint64 x = 0; x < to.width; ++x) {
            const float* s = &sums[size_t(x) * 4];
            uchar* p = line + x * 4;
            if (bands == 3) {
                // Opaque colours were averaged as they are.
                for (int c = 0; c < 3; ++c)
                    p[c] = uchar(std::clamp(s[c] + 0.5f, 0.0f, 255.0f));
                p[3] = 255;
                continue;
            }
            const float alpha = s[3];
            const float unmultiply = alpha > 0 ? 1.0f / alpha : 0.0f;
            for (int c = 0; c < 3; ++c)
                p[c] = uchar(std::clamp(s[c] * unmultiply + 0.5f, 0.0f, 255.0f));
            p[3] = uchar(std::clamp(alpha + 0.5f, 0.0f, 255.0f));
        }
    }
    return out;
}

// Whether the opened image is used as decoded: 8-bit sRGB, three or four bands, no orientation to apply
// and no colour profile to convert from, from the loaders of the common raster formats.
bool isPlain(const VImage& image)
{
    VipsImage* header = image.get_image();
    const char* loader = nullptr;
    if (!vips_image_get_typeof(header, VIPS_META_LOADER) ||
        vips_image_get_string(header, VIPS_META_LOADER, &loader) != 0)
        return false;
    const std::string_view name(loader);
    if (name != "jpegload_buffer" && name != "pngload_buffer") return false;
    if (vips_image_get_typeof(header, VIPS_META_ORIENTATION) && image.get_int(VIPS_META_ORIENTATION) > 1)
        return false;
    return !vips_image_get_typeof(header, VIPS_META_ICC_NAME) &&
           image.interpretation() == VIPS_INTERPRETATION_sRGB && image.format() == VIPS_FORMAT_UCHAR &&
           (image.bands() == 3 || image.bands() == 4);
}

// A plain image's thumbnail decoded on this thread and reduced by averaging: libvips' thumbnail, with its
// many operations, costs several times the decode for a picture that is already about the size shown.
ImageProbe::Image plainThumbnail(const QByteArray& data, ImageProbe::PixelSize size, qint64 side)
{
    // Sequential, so that the loader decodes as the rows are read here instead of on libvips' workers.
    const VImage image = VImage::new_from_buffer(data.constData(), size_t(data.size()),
                                                 "access=sequential,fail_on=truncated");
    // The reduce reads rows of the size and bands the header promised; a loader that opens the same bytes
    // otherwise for sequential reading gives no thumbnail rather than one read out of bounds.
    const ImageProbe::PixelSize decoded{image.width(), image.height()};
    if (decoded != size || !isPlain(image)) throw VError("the decode differs from the header");
    const QByteArray pixels = pixelsSerially(image);
    const ImageProbe::PixelSize fitted = fittedSize(size, side);
    return {fitted.width, fitted.height, areaResize(pixels, size, image.bands(), fitted)};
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
        return std::pair(size, isPlain(image));
    });
    if (!size) return std::nullopt;
    return Source(data, size->first, size->second);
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
    // Below twice the size asked for, libvips' thumbnail has no cheaper decode to offer (a JPEG shrinks
    // while it loads only by halves).
    const qint64 side = std::clamp<qint64>(maxPixel, 1, VIPS_MAX_COORD);
    if (source.plain_ && std::max(source.size_.width, source.size_.height) < 2 * side)
        return attempt([&] { return plainThumbnail(source.data_, source.size_, side); });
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
