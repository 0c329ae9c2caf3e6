#include "core/compare/CompareGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vireko::CompareGeometry {

namespace {

// Extra room the reach keeps around the thumbnail.
constexpr double reachPad = 8;
constexpr double noThumbnailScale = 0.9;

double area(const Rect& r)
{
    return r.width() * r.height();
}

Rect centred(double midX, double midY, double width, double height)
{
    return Rect(midX - width / 2, midY - height / 2, width, height);
}

bool positive(double v)
{
    return v > 0 && std::isfinite(v);
}

}  // namespace

Rect surface(const Rect& visible, const std::optional<Rect>& drawer)
{
    Rect chosen = visible;
    if (drawer) {
        const Rect& d = *drawer;
        const std::array<Rect, 4> bands{
            Rect(visible.minX(), visible.minY(), visible.width(),
                 std::max(0.0, (d.minY() - gap) - visible.minY())),
            Rect(visible.minX(), d.maxY() + gap, visible.width(),
                 std::max(0.0, visible.maxY() - d.maxY() - gap)),
            Rect(visible.minX(), visible.minY(), std::max(0.0, (d.minX() - gap) - visible.minX()),
                 visible.height()),
            Rect(d.maxX() + gap, visible.minY(), std::max(0.0, visible.maxX() - d.maxX() - gap),
                 visible.height()),
        };
        Rect best = bands[0];
        for (size_t i = 1; i < bands.size(); ++i) {
            // Only a strictly larger band replaces the one held, so on a tie the earlier one wins.
            if (area(bands[i]) > area(best)) best = bands[i];
        }
        if (best.width() >= minSize.width + 2 * margin && best.height() >= minSize.height + 2 * margin) {
            chosen = best;
        }
    }
    double width = std::min(chosen.width() - 2 * margin, maxSize.width);
    double height = std::min(chosen.height() - 2 * margin, maxSize.height);
    if (!(width > 0)) width = 0;
    if (!(height > 0)) height = 0;
    return centred(chosen.midX(), chosen.midY(), width, height);
}

Rect restFrame(const Rect& surface)
{
    const Rect s = surface.standardized();
    return Rect(s.origin.x - margin, s.origin.y - margin, s.size.width + 2 * margin,
                s.size.height + 2 * margin);
}

Rect reach(const Rect& surface, const std::optional<Rect>& thumbnail)
{
    const Rect rest = restFrame(surface);
    if (!thumbnail) return rest;
    const Rect& t = *thumbnail;
    const double halfX =
        std::max(rest.width() / 2, t.width() / 2 + std::abs(t.midX() - surface.midX()) + reachPad);
    const double halfY =
        std::max(rest.height() / 2, t.height() / 2 + std::abs(t.midY() - surface.midY()) + reachPad);
    return centred(surface.midX(), surface.midY(), 2 * halfX, 2 * halfY);
}

Zoom zoom(const std::optional<Rect>& thumbnail, const Rect& surface)
{
    if (!thumbnail || !(surface.width() > 0)) return Zoom{noThumbnailScale, Size{0, 0}};
    const Rect& t = *thumbnail;
    const double scale = std::min(1.0, std::max(0.1, t.width() / surface.width()));
    // The offset is applied in view coordinates, where y grows downwards.
    return Zoom{scale, Size{t.midX() - surface.midX(), surface.midY() - t.midY()}};
}

QList<Rect> bridge(const Rect& drawer, const Rect& surface)
{
    QList<Rect> result{drawer, surface};
    const double x0 = std::max(drawer.minX(), surface.minX());
    const double x1 = std::min(drawer.maxX(), surface.maxX());
    const double y0 = std::max(drawer.minY(), surface.minY());
    const double y1 = std::min(drawer.maxY(), surface.maxY());
    if (x1 > x0) {
        if (drawer.minY() >= surface.maxY()) {
            result.append(Rect(x0, surface.maxY(), x1 - x0, drawer.minY() - surface.maxY()));
        } else if (surface.minY() >= drawer.maxY()) {
            result.append(Rect(x0, drawer.maxY(), x1 - x0, surface.minY() - drawer.maxY()));
        }
    }
    if (y1 > y0) {
        if (drawer.minX() >= surface.maxX()) {
            result.append(Rect(surface.maxX(), y0, drawer.minX() - surface.maxX(), y1 - y0));
        } else if (surface.minX() >= drawer.maxX()) {
            result.append(Rect(drawer.maxX(), y0, surface.minX() - drawer.maxX(), y1 - y0));
        }
    }
    return result;
}

std::optional<Overlay> overlay(Size a, Size b, const Rect& box)
{
    // An infinite side would give rectangles of no defined size, so it counts as unusable too.
    if (!positive(a.width) || !positive(a.height) || !positive(b.width) || !positive(b.height)) {
        return std::nullopt;
    }
    if (!positive(box.width()) || !positive(box.height())) return std::nullopt;
    const Size u{std::max(a.width, b.width), std::max(a.height, b.height)};
    const double s = std::min(box.width() / u.width, box.height() / u.height);
    return Overlay{centred(box.midX(), box.midY(), a.width * s, a.height * s),
                   centred(box.midX(), box.midY(), b.width * s, b.height * s)};
}

}  // namespace vireko::CompareGeometry
