// The arrival glow around the notch, the virtual notch's line or the pill's line, and the rest line that
// lights up. Each distinct glow is rendered once into a cached image (the cache is emptied whole when a
// 25th kind is asked for); a swelling glow draws its cached image scaled.
#pragma once

#include "core/display/Geometry.h"
#include "core/motion/Motion.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class QPainter;

namespace vireko {

struct GlowBitmap {
    QImage image;
    // Where the image lies, in the coordinates of the inputs.
    QRectF frame;
};

namespace GlowImage {
// The glow of a core path around a lit rectangle: the core band and the bloom ellipse, both blurred shadows of
// `color`, the bloom at 56 % over the core. Nothing for an empty lit rectangle or a scale of 0 or less.
std::optional<GlowBitmap> render(const QPainterPath& core, const QRectF& lit, double radius, double scale,
                                 const QColor& color);
}  // namespace GlowImage

class HaloCache {
public:
    static constexpr int limit = 24;
    struct Key {
        QString shape;
        std::array<double, 4> outline{};
        std::array<double, 4> lit{};
        double radius = 0;
        double pixels = 1;
        bool operator==(const Key&) const = default;
    };

    static HaloCache& shared();
    const GlowBitmap* find(const Key& key) const;
    // Adds an entry, emptying the whole cache first when it is full.
    const GlowBitmap& insert(const Key& key, GlowBitmap bitmap);
    int size() const { return static_cast<int>(entries_.size()); }
    void clear() { entries_.clear(); }
    // Bitmaps rendered since the process started (a figure for tests and benchmarks).
    int renders() const { return renders_; }
    void countRender() { ++renders_; }

private:
    QHash<Key, GlowBitmap> entries_;
    int renders_ = 0;
};

size_t qHash(const HaloCache::Key& key, size_t seed = 0);

struct Halo {
    // The name of the shape's kind and its outline inside a rectangle.
    QString shapeName;
    std::function<QPainterPath(const QRectF&)> shape;
    // Where the shape lies, in the panel's view coordinates.
    QRectF rect;
    Motion::GlowLook strength;
    // The glow surrounds a thin line rather than a surface: its core is held to three times the line.
    bool bare = false;
    double scale = 1;
    // Swell factor, 1 at rest.
    double spread = 1;

    // The lit rectangle and the cache key at `pixels` device pixels per point.
    QRectF litRect() const;
    HaloCache::Key key(double pixels) const;
    // Draws the glow at the painter's current opacity; renders into the cache on a miss.
    void paint(QPainter& painter, HaloCache& cache = HaloCache::shared()) const;
};

namespace RestLine {
// The shape filled white with a faint shadow, and its accent copy over it at `litLevel`.
void paint(QPainter& painter, const QPainterPath& shape, double scale, double litLevel);
}  // namespace RestLine

}  // namespace vireko
