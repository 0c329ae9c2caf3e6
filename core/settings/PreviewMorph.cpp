// The progress of an arrangement morph and the picture between its two ends.
#include "core/settings/PreviewMorph.h"

namespace vireko {

namespace {

double mix(double a, double b, double t)
{
    // `t` is not clamped, so a curve that overshoots carries the result past `b`.
    return a + (b - a) * t;
}

}  // namespace

void PreviewMorph::start(const MorphStart& from, const Animation& animation, double now)
{
    from_ = from;
    progress_.set(0);
    progress_.animate(1, animation, now);
    // An animation that is over at once leaves nothing to show, so the start is dropped and
    // progress reads 1.
    if (!progress_.isAnimating(now)) stop();
}

void PreviewMorph::stop()
{
    from_.reset();
    progress_.set(1);
}

double PreviewMorph::progress(double now) const
{
    return from_ ? progress_.value(now) : 1;
}

bool PreviewMorph::active(double now) const
{
    // The start stays stored after the animation has run out, so both conditions are needed to
    // tell a running morph.
    return from_ && progress_.isAnimating(now);
}

std::optional<ShelfLayoutKind> PreviewMorph::leaving(double now) const
{
    if (!active(now)) return std::nullopt;
    return from_->kind;
}

MiniSpace PreviewMorph::space(const MiniSpace& to, double now) const
{
    if (!active(now)) return to;
    const double t = progress(now);
    const Rect& a = from_->space.viewport;
    const Rect& b = to.viewport;
    const double sa = from_->space.scale;
    const double sb = to.scale;
    const double scale = mix(sa, sb, t);
    // An overshooting curve could bring the scale to zero or below, and the sizes are divided by
    // it next. Dividing keeps the picture steady: from 1000 at 0.2 to 400 at 0.5, both 200 wide,
    // halfway is 200 / 0.35 ≈ 571, where mixing the widths directly would give a picture 245 wide.
    if (scale <= 0) return to;
    // The picture keeps its size while the zoom changes.
    const double w = mix(a.width() * sa, b.width() * sb, t) / scale;
    const double h = mix(a.height() * sa, b.height() * sb, t) / scale;
    return {Rect(mix(a.minX(), b.minX(), t), mix(a.minY(), b.minY(), t), w, h), scale};
}

Size PreviewMorph::drawer(const Size& to, double now) const
{
    if (!active(now)) return to;
    const double t = progress(now);
    return {mix(from_->drawer.width, to.width, t), mix(from_->drawer.height, to.height, t)};
}

}  // namespace vireko
