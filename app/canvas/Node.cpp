#include "app/canvas/Node.h"

#include "app/canvas/Animated.h"
#include "app/canvas/Canvas.h"
#include "app/canvas/PaintThreads.h"
#include "core/motion/Motion.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace vireko {

namespace {

// The picture a leaving node left behind, fading and moving by its transition until it goes.
class GhostNode final : public Node {
public:
    GhostNode(FrameDriver& driver, QImage picture, const Transition& transition)
        : picture_(std::move(picture)), transition_(transition), progress_(driver, 0)
    {
        setAcceptsPointer(false);
        progress_.setOnSettled([this] {
            if (Node* p = parent()) p->take(*this);
        });
    }
    void start(const Animation& animation) { progress_.animate(1, animation); }
    bool isMoving() const { return progress_.isMoving(); }

    void paint(QPainter& painter) override
    {
        const double p = progress_.value();
        painter.save();
        if (transition_.fade) painter.setOpacity(painter.opacity() * std::clamp(1 - p, 0.0, 1.0));
        painter.translate(0, transition_.offsetY * p);
        painter.drawImage(bounds(), picture_);
        painter.restore();
    }

private:
    QImage picture_;
    Transition transition_;
    Animated progress_;
};

// What a rectangle clipped without a layer leaves visible, in the painter's world coordinates: nodes outside it
// are skipped as those outside the device are. Painting into a picture or layer of its own starts afresh.
std::optional<QRectF> cullArea;

struct CullScope {
    explicit CullScope(std::optional<QRectF> area) : saved(cullArea) { cullArea = area; }
    ~CullScope() { cullArea = saved; }
    CullScope(const CullScope&) = delete;
    CullScope& operator=(const CullScope&) = delete;
    std::optional<QRectF> saved;
};

// Scales each pixel of `band` of `layer` by the opacity of the same pixel of `mask` (the band's size): what
// the mask leaves transparent is erased, its antialiased edge kept in part.
void keepInside(QImage& layer, const QRect& band, const QImage& mask)
{
    for (int y = 0; y < band.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(layer.scanLine(band.y() + y)) + band.x();
        const auto* cover = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < band.width(); ++x) {
            const uint a = qAlpha(cover[x]);
            if (a == 255) continue;
            if (a == 0) {
                row[x] = 0;
                continue;
            }
            // Each channel times a/255, rounded, the four at once in two pairs.
            const QRgb p = row[x];
            uint rb = (p & 0x00ff00ffu) * a + 0x00800080u;
            uint ag = ((p >> 8) & 0x00ff00ffu) * a + 0x00800080u;
            rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
            ag = (ag + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
            row[x] = rb | ag;
        }
    }
}

// The largest rectangle found inside `path`: its bounds narrowed evenly until they fit, then each side
// widened again on its own. Rectangles nest, so each search is a bisection. Empty when none fits.
QRectF innerRect(const QPainterPath& path)
{
    const QRectF box = path.boundingRect();
    if (box.width() <= 0 || box.height() <= 0) return {};
    constexpr double precision = 0.25;
    double top = 0, bottom = 0, left = 0, right = 0;
    const auto fits = [&] {
        const QRectF r = box.adjusted(left, top, -right, -bottom);
        return r.width() > 0 && r.height() > 0 && path.contains(r);
    };
    // The least inset that fits, between one that does not (`out`) and one that does (`in`).
    const auto narrow = [&](std::initializer_list<double*> sides, double out, double in) {
        const auto set = [&](double v) {
            for (double* side : sides) *side = v;
        };
        while (in - out > precision) {
            const double mid = (in + out) / 2;
            set(mid);
            (fits() ? in : out) = mid;
        }
        set(in);
    };
    if (fits()) return box;
    const double most = std::min(box.width(), box.height()) / 2 - precision;
    top = bottom = left = right = most;
    if (most <= 0 || !fits()) return {};
    narrow({&top, &bottom, &left, &right}, 0, most);
    for (double* side : {&top, &bottom, &left, &right}) {
        const double in = *side;
        *side = 0;
        if (fits()) continue;
        narrow({side}, 0, in);
    }
    return box.adjusted(left, top, -right, -bottom);
}

}  // namespace

Node::Node() = default;

Node::~Node()
{
    // Children go first, so the canvas forgets them before their parent.
    removeChildren();
    if (canvas_) canvas_->forget(this);
}

Node& Node::insert(std::unique_ptr<Node> child, std::size_t index)
{
    Node& ref = *child;
    child->parent_ = this;
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
    ref.attach(canvas_);
    update();
    return ref;
}

std::unique_ptr<Node> Node::take(Node& child)
{
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
    if (it == children_.end()) return nullptr;
    std::unique_ptr<Node> out = std::move(*it);
    children_.erase(it);
    update();
    out->parent_ = nullptr;
    out->attach(nullptr);
    return out;
}

void Node::removeChildren()
{
    while (!children_.empty()) {
        std::unique_ptr<Node> last = std::move(children_.back());
        children_.pop_back();
        last.reset();
    }
    update();
}

std::size_t Node::indexOf(const Node& child) const
{
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == &child) return i;
    return children_.size();
}

void Node::attach(Canvas* canvas)
{
    if (canvas_ == canvas) return;
    if (canvas_) canvas_->forget(this);
    canvas_ = canvas;
    for (auto& child : children_) child->attach(canvas);
    canvasChanged();
}

void Node::setFrame(const QRectF& frame)
{
    if (frame == frame_) return;
    frame_ = frame;
    placeChanged();
}

void Node::setOpacity(double opacity)
{
    opacity = std::clamp(std::isfinite(opacity) ? opacity : 0.0, 0.0, 1.0);
    if (opacity == opacity_) return;
    opacity_ = opacity;
    placeChanged();
}

void Node::setTransform(const QTransform& transform)
{
    if (transform == transform_) return;
    transform_ = transform;
    placeChanged();
}

void Node::setClip(const QPainterPath& clip)
{
    // layout() sets the clip before every paint: an unchanged path must not ask for another paint.
    if (clip == clip_) return;
    clip_ = clip;
    innerClip_.reset();
    cutMasks_.reset();
    placeChanged();
}

void Node::setVisible(bool visible)
{
    if (visible == visible_) return;
    visible_ = visible;
    placeChanged();
}

QTransform Node::toParent() const
{
    return transform_ * QTransform::fromTranslate(frame_.x(), frame_.y());
}

QTransform Node::toCanvas() const
{
    QTransform t = toParent();
    for (const Node* p = parent_; p; p = p->parent_) t = t * p->toParent();
    return t;
}

QPointF Node::mapFromCanvas(const QPointF& point) const
{
    return toCanvas().inverted().map(point);
}

void Node::setAccessibleName(const QString& name)
{
    accessibleName_ = name;
}

void Node::update()
{
    for (Node* n = this; n; n = n->parent_) n->pictureDirty_ = true;
    if (canvas_) canvas_->update();
}

void Node::placeChanged()
{
    if (parent_) parent_->update();
    else if (canvas_) canvas_->update();
}

FrameDriver& Node::driver() const
{
    Q_ASSERT(canvas_);
    return canvas_->driver();
}

void Node::leave(Node& child, const Transition& transition, const Animation& animation)
{
    const std::size_t index = indexOf(child);
    if (index == children_.size()) return;
    if (!canvas_ || animation.kind == Animation::Kind::none) {
        take(child);
        return;
    }
    const QRectF rect = child.toParent().mapRect(child.bounds());
    const double dpr = std::max(1.0, canvas_->devicePixelRatioF());
    QImage picture(std::max(1, int(std::ceil(rect.width() * dpr))), std::max(1, int(std::ceil(rect.height() * dpr))),
                   QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(-rect.topLeft());
        CullScope fresh(std::nullopt);
        child.paintTree(painter);
    }
    FrameDriver& frames = canvas_->driver();
    take(child);
    auto ghost = std::make_unique<GhostNode>(frames, std::move(picture), transition);
    ghost->setFrame(rect);
    GhostNode& ref = *ghost;
    insert(std::move(ghost), index);
    ref.start(animation);
    if (!ref.isMoving()) take(ref);
}

void Node::paint(QPainter&) {}
void Node::paintOver(QPainter&) {}

bool Node::contains(const QPointF& point) const
{
    return bounds().contains(point) && (clip_.isEmpty() || clip_.contains(point));
}

void Node::hoverChanged(bool) {}
bool Node::pressed(const PointerEvent&)
{
    return false;
}
void Node::moved(const PointerEvent&) {}
void Node::released(const PointerEvent&) {}
void Node::cancelled() {}
void Node::canvasChanged() {}
bool Node::wheel(const WheelEvent&)
{
    return false;
}

namespace {

// What a paint device shows, in logical pixels: an image or a pixmap counts its device pixels, a widget
// (painted at its screen's ratio) its logical ones already.
QSizeF logicalSize(const QPaintDevice& device)
{
    switch (device.devType()) {
        case QInternal::Image:
            return static_cast<const QImage&>(device).deviceIndependentSize();
        case QInternal::Pixmap:
            return static_cast<const QPixmap&>(device).deviceIndependentSize();
        default:
            return QSizeF(device.width(), device.height());
    }
}

}  // namespace

void Node::paintContent(QPainter& painter)
{
    paint(painter);
    for (auto& child : children_) child->paintTree(painter);
    paintOver(painter);
}

void Node::takePicture(const QRectF& area, double scale, QPainter::RenderHints hints)
{
    const QSize pixels(std::max(1, int(std::ceil(area.width() * scale))),
                       std::max(1, int(std::ceil(area.height() * scale))));
    if (!pictureDirty_ && pictureWhole_ && picture_.size() == pixels && picture_.devicePixelRatio() == scale)
        return;
    if (picture_.size() != pixels) picture_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    picture_.setDevicePixelRatio(scale);
    picture_.fill(Qt::transparent);
    QPainter inner(&picture_);
    inner.setRenderHints(hints);
    inner.translate(-area.topLeft());
    CullScope fresh(std::nullopt);
    paintContent(inner);
    pictureDirty_ = false;
    pictureWhole_ = true;
}

bool Node::preparePicture(double deviceScale, int bands, QPainter::RenderHints hints)
{
    const QSize pixels(std::max(1, int(std::ceil(frame_.width() * deviceScale))),
                       std::max(1, int(std::ceil(frame_.height() * deviceScale))));
    if (pictureDirty_ || picture_.size() != pixels || picture_.devicePixelRatio() != deviceScale) {
        if (picture_.size() != pixels) picture_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        picture_.setDevicePixelRatio(deviceScale);
        pictureDirty_ = false;
        pictureWhole_ = false;
        preparedBands_ = 0;
    }
    if (pictureWhole_) return true;
    // Each band is drawn into an image of its own size, so that the nodes outside it are skipped; a wide
    // picture is cut into columns, a tall one into rows, so that a row of cards meets few bands.
    const bool columns = pixels.width() >= pixels.height();
    const int extent = columns ? pixels.width() : pixels.height();
    const int step = (extent + std::max(1, bands) - 1) / std::max(1, bands);
    const int start = preparedBands_ * step;
    const int length = std::max(0, std::min(step, extent - start));
    if (length > 0) {
        QImage band(columns ? length : pixels.width(), columns ? pixels.height() : length,
                    QImage::Format_ARGB32_Premultiplied);
        band.setDevicePixelRatio(deviceScale);
        band.fill(Qt::transparent);
        {
            QPainter inner(&band);
            inner.setRenderHints(hints);
            inner.translate(columns ? -start / deviceScale : 0, columns ? 0 : -start / deviceScale);
            CullScope fresh(std::nullopt);
            paintContent(inner);
        }
        const int x = columns ? start : 0;
        const int y0 = columns ? 0 : start;
        const qsizetype bytes = qsizetype(band.width()) * 4;
        for (int y = 0; y < band.height(); ++y)
            std::memcpy(picture_.scanLine(y0 + y) + qsizetype(x) * 4, band.constScanLine(y), bytes);
    }
    ++preparedBands_;
    // As for a picture taken at once, what the painting itself changed does not make it stale.
    pictureDirty_ = false;
    pictureWhole_ = start + length >= extent;
    return pictureWhole_;
}

void Node::paintTree(QPainter& painter)
{
    if (!visible_ || opacity_ <= 0) return;
    layout();
    // Nodes entirely outside what the painter can show cost nothing (strips and grids hold many).
    const double deviceScale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // A node drawn from a picture at rest overflows no further than the picture's margin.
    if ((!overflows_ || restMargin_ >= 0) && painter.device()) {
        QRectF shown(QPointF(), logicalSize(*painter.device()));
        if (cullArea) shown = shown.intersected(*cullArea);
        const double m = overflows_ ? restMargin_ : 0;
        if (!(toParent() * painter.worldTransform()).mapRect(bounds().adjusted(-m, -m, m, m)).intersects(shown))
            return;
    }
    painter.save();
    painter.setTransform(toParent(), true);
    std::optional<CullScope> clipped;
    bool layered = !clip_.isEmpty() || (groupOpacity_ && opacity_ < 1);
    if (layered && clipIsRect_ && !(groupOpacity_ && opacity_ < 1) &&
        painter.worldTransform().type() <= QTransform::TxScale) {
        const QRectF local = clip_.boundingRect();
        const QRectF device = painter.deviceTransform().mapRect(local);
        const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
        if (whole(device.left()) && whole(device.top()) && whole(device.right()) && whole(device.bottom())) {
            painter.setClipRect(local, Qt::IntersectClip);
            layered = false;
            const QRectF area = painter.worldTransform().mapRect(local);
            clipped.emplace(cullArea ? cullArea->intersected(area) : area);
        }
    }
    const bool shrunk = cachedWhenShrunk_ && transform_.type() <= QTransform::TxScale &&
                        (transform_.m11() < 1 || transform_.m22() < 1);
    if (shrunk && !layered) {
        painter.setOpacity(painter.opacity() * opacity_);
        takePicture(bounds(), deviceScale, painter.renderHints());
        // Scaled smoothly, the picture is sampled pixel by pixel over much of the window.
        // Every clip the painter holds here is a rectangle set above, and what it leaves is the cull area.
        PaintThreads::drawImage(painter, bounds(), picture_, cullArea);
        painter.restore();
        return;
    }
    if (!layered && restMargin_ >= 0 && restsAsPicture()) {
        const QTransform device = painter.deviceTransform();
        const double sx = std::hypot(device.m11(), device.m12());
        const double sy = std::hypot(device.m21(), device.m22());
        if (device.type() <= QTransform::TxScale && sx > 0 && std::abs(sx - sy) < 1e-6) {
            const QRectF area = bounds().adjusted(-restMargin_, -restMargin_, restMargin_, restMargin_);
            takePicture(area, sx, painter.renderHints());
            painter.setOpacity(painter.opacity() * opacity_);
            // Taken at the device's scale, the picture is drawn pixel for pixel: the raster engine's smooth
            // filter would sample it span by span instead of blending its rows.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.drawImage(area.topLeft(), picture_);
            painter.restore();
            return;
        }
    }
    if (!layered) {
        painter.setOpacity(painter.opacity() * opacity_);
        paintContent(painter);
        painter.restore();
        return;
    }
    // A layer in device pixels covering what the clip (or the node) can show, composited back as one: the
    // clip's edge is antialiased and the group fades as a whole.
    const double dpr = deviceScale;
    const QTransform world = painter.worldTransform();
    const QRectF local = clip_.isEmpty() ? bounds() : clip_.boundingRect();
    const QRectF deviceArea(QPointF(), logicalSize(*painter.device()));
    // Only what can show: a layer inside a clip or band painted on its own covers no more than it.
    const QRectF area = world.mapRect(local).intersected(cullArea ? deviceArea.intersected(*cullArea) : deviceArea);
    if (area.isEmpty()) {
        painter.restore();
        return;
    }
    const QPointF origin(std::floor(area.left() * dpr) / dpr, std::floor(area.top() * dpr) / dpr);
    const QSize pixels(int(std::ceil((area.right() - origin.x()) * dpr)), int(std::ceil((area.bottom() - origin.y()) * dpr)));
    // A growing drawer needs a slightly larger layer every frame: keep one with room to spare and clear
    // only the part in use.
    if (layer_.width() < pixels.width() || layer_.height() < pixels.height() || layer_.devicePixelRatio() != dpr) {
        auto roomy = [](int n) { return (n + 127) / 128 * 128; };
        layer_ = QImage(roomy(pixels.width()), roomy(pixels.height()), QImage::Format_ARGB32_Premultiplied);
        layer_.setDevicePixelRatio(dpr);
    }
    const QTransform toLayer = world * QTransform::fromTranslate(-origin.x(), -origin.y());

    // Where the clip wholly covers whole device pixels, the layer would only copy the content back: at full
    // opacity that part is painted straight onto the device, and the layer holds the bands around it.
    std::vector<QRect> bands{QRect(QPoint(), pixels)};
    if (!clip_.isEmpty() && painter.opacity() * opacity_ >= 1 && world.type() <= QTransform::TxScale) {
        if (!innerClip_) innerClip_ = innerRect(clip_);
        const QRectF inside = painter.deviceTransform().mapRect(directArea(*innerClip_));
        const QPoint at(int(std::round(origin.x() * dpr)), int(std::round(origin.y() * dpr)));
        const int l = std::max(int(std::ceil(inside.left())) - at.x(), 0);
        const int t = std::max(int(std::ceil(inside.top())) - at.y(), 0);
        const int r = std::min(int(std::floor(inside.right())) - at.x(), pixels.width());
        const int b = std::min(int(std::floor(inside.bottom())) - at.y(), pixels.height());
        if (r - l >= 16 && b - t >= 16) {
            const QRectF core(origin + QPointF(l, t) / dpr, QSizeF(r - l, b - t) / dpr);
            painter.save();
            painter.resetTransform();
            painter.setClipRect(core, Qt::IntersectClip);
            painter.setTransform(world);
            {
                CullScope direct(cullArea ? cullArea->intersected(core) : core);
                paintContent(painter);
            }
            painter.restore();
            bands.clear();
            for (const QRect& band : {QRect(0, 0, pixels.width(), t), QRect(0, b, pixels.width(), pixels.height() - b),
                                      QRect(0, t, l, b - t), QRect(r, t, pixels.width() - r, b - t)})
                if (!band.isEmpty()) bands.push_back(band);
        }
    }
    // What content painted into the whole layer leaves beyond its area is neither cleared nor composited:
    // that needs no clip, which would keep a picture scaled into the layer on one thread.
    const bool whole = bands.size() == 1 && bands.front() == QRect(QPoint(), pixels);
    const auto logical = [dpr](const QRect& band) { return QRectF(QPointF(band.topLeft()) / dpr, QSizeF(band.size()) / dpr); };
    {
        QPainter inner(&layer_);
        inner.setRenderHints(painter.renderHints());
        for (const QRect& band : bands) {
            const QRectF area = logical(band);
            inner.resetTransform();
            inner.setClipping(false);
            inner.setCompositionMode(QPainter::CompositionMode_Source);
            inner.fillRect(area, Qt::transparent);
            inner.setCompositionMode(QPainter::CompositionMode_SourceOver);
            if (!whole) inner.setClipRect(area);
            inner.setTransform(toLayer);
            CullScope fresh(area);
            paintContent(inner);
        }
    }
    if (!clip_.isEmpty()) {
        // Compositing only touches the pixels a fill covers, so erase what lies outside the clip: the
        // layer's area with the clip cut out of it, its edge antialiased. Its rows are many and it touches
        // only the layer, so it is painted on a thread of the painting pool. Around a core painted straight
        // onto the device, the bands are few pixels: their cut is kept as masks while the clip and its
        // place stay, as they do at rest, and laid on the layer here.
        const bool kept = !whole && cutMasks_ && cutMasks_->toLayer == toLayer && cutMasks_->scale == dpr &&
                          cutMasks_->bands == bands;
        if (!kept) {
            QPainterPath outside;
            outside.setFillRule(Qt::OddEvenFill);
            outside.addRect(world.inverted().mapRect(QRectF(origin, QSizeF(pixels) / dpr)).adjusted(-2, -2, 2, 2));
            outside.addPath(clip_);
            std::vector<QImage> masks;
            // Erases from `image` what lies outside the clip, placed in it by `transform`.
            const auto erase = [&](QImage& image, const QTransform& transform) {
                QPainter inner(&image);
                inner.setClipRect(QRectF(QPointF(), QSizeF(pixels) / dpr));
                inner.setCompositionMode(QPainter::CompositionMode_DestinationOut);
                inner.setRenderHint(QPainter::Antialiasing);
                inner.setPen(Qt::NoPen);
                inner.setBrush(Qt::black);
                inner.setTransform(transform);
                inner.drawPath(outside);
            };
            const auto cut = [&] {
                if (whole) {
                    erase(layer_, toLayer);
                    return;
                }
                for (const QRect& band : bands) {
                    QImage mask(band.size(), QImage::Format_ARGB32_Premultiplied);
                    mask.setDevicePixelRatio(dpr);
                    mask.fill(Qt::white);
                    erase(mask, toLayer * QTransform::fromTranslate(-band.x() / dpr, -band.y() / dpr));
                    masks.push_back(std::move(mask));
                }
            };
            // A layer of a few rows the engine fills in one piece.
            if (pixels.height() > 30)
                PaintThreads::onPool(cut);
            else
                cut();
            if (!whole) cutMasks_ = std::make_unique<CutMasks>(CutMasks{toLayer, dpr, bands, std::move(masks)});
        }
        if (!whole)
            for (std::size_t i = 0; i < bands.size(); ++i) keepInside(layer_, bands[i], cutMasks_->masks[i]);
    }
    painter.resetTransform();
    painter.setOpacity(painter.opacity() * opacity_);
    // Device pixel for device pixel.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const QRect& band : bands) {
        const QRectF area = logical(band);
        painter.drawImage(QRectF(origin + area.topLeft(), area.size()), layer_, QRectF(band));
    }
    painter.restore();
}

}  // namespace vireko
