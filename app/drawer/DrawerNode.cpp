/*
 * Draws one display's shelf from the animated and plain values the node carries. Each layout()
 * turns them into one DrawerGeometry, kept in geometry_, and paint() and paintOver() read that
 * copy, so they draw nothing until a layout has run with displayLayout set. The content node sits
 * in a clip node that crops and fades it, while a separate invisible target turns pointer input on
 * the peek card into the tap and drag callbacks. Painting goes from back to front: glow, rest line
 * or peek pile, then the drawer's surface, and the count in paintOver().
 */
#include "app/drawer/DrawerNode.h"

#include "app/canvas/TabularText.h"

#include "app/canvas/PainterPath.h"
#include "app/canvas/ShelfStyle.h"
#include "app/drawer/Halo.h"
#include "app/drawer/PeekPile.h"
#include "core/display/DrawerGrowth.h"
#include "core/display/NotchShape.h"

#include <QLinearGradient>
#include <QPainter>
#include <array>
#include <cmath>

namespace vireko {

namespace {

// Canvas y grows downward, so left and top take the negative sign: a distance of 5 at the top edge
// gives (0, -5). A negative distance leads away from the edge.
QPointF towardEdge(DisplayStylePosition position, double by)
{
    switch (position) {
        case DisplayStylePosition::left:
            return {-by, 0};
        case DisplayStylePosition::top:
            return {0, -by};
        case DisplayStylePosition::right:
            return {by, 0};
        case DisplayStylePosition::bottom:
            return {0, by};
    }
    return {};
}

// The brush that fills a card's outline with an image scaled to cover it, its aspect kept.
void fillAspect(QPainter& painter, const QPainterPath& outline, const QImage& image)
{
    // The image must not be empty, as its size is the divisor; the caller checks isNull() first.
    const QRectF r = outline.boundingRect();
    // The larger ratio covers both sides and the outline cuts off the rest. A 100 × 50 image on a
    // 40 × 40 card gets max(0.4, 0.8) = 0.8, so it is 80 × 40 with 20 cut off at the left and
    // right.
    const double s = std::max(r.width() / image.width(), r.height() / image.height());
    QTransform t;
    // QTransform applies the later call to a point first, so the image is scaled and then moved;
    // the offset is therefore in the card's units and already uses the scaled size.
    t.translate(r.center().x() - image.width() * s / 2, r.center().y() - image.height() * s / 2);
    t.scale(s, s);
    QBrush brush(image);
    brush.setTransform(t);
    painter.fillPath(outline, brush);
}

}  // namespace

// Clips the content to the drawer's shape and fades it in as one layer.
class DrawerNode::ContentClip final : public Node {};

// The invisible target over the untucked peek card: a tap, or a drag of at least the drag threshold.
class DrawerNode::CardTarget final : public Node {
public:
    // The drawer's callbacks are read when an event comes, so they may be set or replaced after
    // construction.
    explicit CardTarget(DrawerNode& drawer) : drawer_(drawer) { setAccessibleRole(QAccessible::Button); }

    // The corners outside the rounding belong to whatever lies behind the card.
    bool contains(const QPointF& point) const override
    {
        QPainterPath path;
        path.addRoundedRect(bounds(), Motion::pillCornerRest, Motion::pillCornerRest);
        return path.contains(point);
    }
    bool pressed(const PointerEvent& e) override
    {
        // Positions are taken in canvas coordinates because the target itself moves with cardDrag;
        // a position local to it would shift under a still pointer.
        start_ = e.canvasPosition;
        dragging_ = false;
        // Both samples start at the press, so the first move already has a sample to measure its
        // speed from.
        samples_[0] = {e.time, QPointF()};
        samples_[1] = samples_[0];
        return true;
    }
    void moved(const PointerEvent& e) override
    {
        const QPointF t = e.canvasPosition - start_;
        // Moves are sampled before the threshold test, so the first drag report has a real speed
        // too.
        samples_[0] = samples_[1];
        samples_[1] = {e.time, t};
        // Once begun, a drag stays a drag even if the pointer comes back near its start.
        if (!dragging_ && std::hypot(t.x(), t.y()) < Motion::dragThreshold) return;
        dragging_ = true;
        if (drawer_.onCardDrag) drawer_.onCardDrag(t, predicted(t), false);
    }
    void released(const PointerEvent& e) override
    {
        const QPointF t = e.canvasPosition - start_;
        // The distance is tested again here: a press and a far release with no move between them
        // still count as a drag.
        if (!dragging_ && std::hypot(t.x(), t.y()) < Motion::dragThreshold) {
            if (drawer_.onCardTap) drawer_.onCardTap();
            return;
        }
        // A release where the last move ended keeps that move's speed, unless the pointer rested there first.
        if (t != samples_[1].second) {
            samples_[0] = samples_[1];
            samples_[1] = {e.time, t};
        } else if (e.time - samples_[1].first > restBeforeRelease) {
            // Equal samples leave no time between them, so predicted() returns the translation
            // itself and a pointer that rested does not coast.
            samples_[0] = samples_[1] = {e.time, t};
        }
        dragging_ = false;
        if (drawer_.onCardDrag) drawer_.onCardDrag(t, predicted(t), true);
    }
    void cancelled() override
    {
        // A cancelled drag ends at its last sampled place with no coasting, so the receiver still
        // gets its closing call. A press that had not become a drag reports nothing.
        if (dragging_ && drawer_.onCardDrag) drawer_.onCardDrag(samples_[1].second, samples_[1].second, true);
        dragging_ = false;
    }

private:
    // Where a flick would coast to with the usual deceleration (0.998 per millisecond): the velocity of the
    // last move times 0.998 / (1 − 0.998) ms.
    QPointF predicted(const QPointF& t) const
    {
        const double dt = samples_[1].first - samples_[0].first;
        // Written as a negation so that a NaN interval is caught as well as a zero, negative or
        // tiny one, which would give a senseless speed.
        if (!(dt > 1e-4)) return t;
        const QPointF v = (samples_[1].second - samples_[0].second) / dt;
        // Event times are in seconds, so 499 ms becomes 0.499. A last move of 30 in 0.01 s is a
        // speed of 3000 and adds 1497 to the translation.
        return t + v * 0.499;
    }

    // Seconds without movement after which a release counts as still.
    static constexpr double restBeforeRelease = 0.05;
    DrawerNode& drawer_;
    QPointF start_;
    bool dragging_ = false;
    // The last two moves, older first: the time in seconds and the translation since the press.
    std::array<std::pair<double, QPointF>, 2> samples_{};
};

// The glow look starts at the balanced strength, so a frame drawn before any preference is applied
// already has a usable radius and core.
DrawerNode::DrawerNode(FrameDriver& driver)
    : progress(driver),
      trailing(driver),
      message(driver),
      radius(driver, Motion::glowLook(GlowStrength::balanced).radius),
      core(driver, Motion::glowLook(GlowStrength::balanced).core),
      glow(driver),
      highlight(driver),
      cardDrag(driver),
      peek(driver),
      sink(driver),
      lit(driver),
      countText(driver)
{
    auto clip = std::make_unique<ContentClip>();
    clip->setGroupOpacity(true);
    // The reference survives the move of clip below, as only the owning pointer moves and not the
    // node. The three raw pointers own nothing; the node tree does.
    content_ = &clip->add<Node>();
    content_->setCachedWhenShrunk(true);
    clip_ = &insert(std::move(clip), 0);
    target_ = &insert(std::make_unique<CardTarget>(*this), 1);
    target_->setAccessibleName(QStringLiteral("New items"));
}

// Reads the animated values as they are now, so two calls in different frames can differ; code
// that must agree with the painted frame uses frameGeometry().
std::optional<DrawerGeometry> DrawerNode::geometry() const
{
    if (!displayLayout) return std::nullopt;
    const DisplayStylePosition position = displayLayout->style().position();
    DrawerGeometry::Options o;
    o.trailing = trailing.value();
    o.halo = halo;
    o.local = DrawerGeometry::panelLocal(displayLayout->panelFrame());
    o.base = base;
    // An animated height below zero must not shrink the drawer under its base size.
    o.message = std::max(message.value(), 0.0);
    o.pillLine = [position](const Rect& r) { return EdgePlacement::pinned(Motion::pillLine, position, r); };
    o.reduceMotion = reduced();
    return DrawerGeometry(*displayLayout, progress.value(), o);
}

// With reduced motion the shelf does not move into the edge; a style change then shows only as the
// fade that paint() takes from the same sink value.
QPointF DrawerNode::sinkOffset() const
{
    if (!displayLayout || reduced()) return {};
    return towardEdge(displayLayout->style().position(), Motion::sinkDepth * sink.value());
}

// Used for both the painted pile and its target, so that the two stay together during a drag.
QPointF DrawerNode::dragOffset() const
{
    if (!displayLayout) return {};
    return towardEdge(displayLayout->style().position(), cardDrag.value());
}

// The glow's swell is measured from its resting level and the pulse's from 0. The larger one
// counts, so a pulse during a glow does not add up to a bigger halo.
double DrawerNode::swell() const
{
    return std::max(Motion::swell(glow.value(), restLevel), Motion::swell(highlight.value(), 0));
}

// The glow counts only while there is something to signal, but a style pulse shows regardless.
// With glow 0.75 and highlight 0.4 the level is 0.75 when lit and 0.4 when not.
double DrawerNode::level(bool litNow) const
{
    return litNow ? std::max(highlight.value(), glow.value()) : std::max(highlight.value(), 0.0);
}

std::optional<QRectF> DrawerNode::cardTarget() const
{
    // This follows the plain flag peeking and not the animated peek, so the target comes and goes
    // at once, at the card's final place, while the pile is still sliding.
    if (!displayLayout || !displayLayout->style().isPill() || !peeking) return std::nullopt;
    const auto local = DrawerGeometry::panelLocal(displayLayout->panelFrame());
    return toQt(local(displayLayout->peekCardRect())).translated(dragOffset());
}

void DrawerNode::layout()
{
    geometry_ = geometry();
    // Without a layout both children are hidden, so no stale content or target is left to take the
    // pointer.
    if (!geometry_) {
        clip_->setVisible(false);
        target_->setVisible(false);
        return;
    }
    const DrawerGeometry& g = *geometry_;
    const DisplayStylePosition position = displayLayout->style().position();

    // E.4: the content at its full size, placed in the drawer's frame against the screen edge and scaled
    // about the edge's middle as the drawer grows.
    const QSizeF full(base.width, base.height + std::max(message.value(), 0.0));
    const QRectF frame = toQt(g.frame);
    const double fw = std::max(frame.width(), 0.0), fh = std::max(frame.height(), 0.0);
    const Qt::Alignment align = EdgePlacement::alignment(position);
    // Centred on both axes first; the alignment then pins the axis that touches the screen edge.
    // At the top with content 400 × 300 and a frame 200 × 150, x is 100 left of the frame and y is
    // its top. Scaling by 0.5 about (200, 0) then fits the content exactly into the frame.
    double x = frame.x() + (fw - full.width()) / 2;
    double y = frame.y() + (fh - full.height()) / 2;
    if (align & Qt::AlignLeft) x = frame.x();
    if (align & Qt::AlignRight) x = frame.x() + fw - full.width();
    if (align & Qt::AlignTop) y = frame.y();
    if (align & Qt::AlignBottom) y = frame.y() + fh - full.height();
    // The smaller ratio keeps the whole content inside the frame at its own aspect. An empty full
    // size counts as 1 to avoid dividing by zero, and the floor of 0.01 keeps the transform
    // invertible while the frame has no size.
    const double s = std::max(0.01, std::min(full.width() > 0 ? unit(fw / full.width()) : 1.0,
                                             full.height() > 0 ? unit(fh / full.height()) : 1.0));
    const Point anchor = EdgePlacement::anchor(position);
    const QPointF a(anchor.x * full.width(), anchor.y * full.height());
    QTransform t;
    t.translate(a.x(), a.y());
    t.scale(s, s);
    t.translate(-a.x(), -a.y());
    content_->setFrame(QRectF(QPointF(x, y), full));
    content_->setTransform(t);
    // Children always get the full size, so growth changes only the transform above and they need
    // no new arrangement for each step.
    for (auto& child : content_->children()) child->setFrame(QRectF(QPointF(), full));

    // The clip covers the whole node, so the shape below can be given in the node's own
    // coordinates.
    clip_->setFrame(bounds());
    clip_->setClip(shapePath(g.shape, g.frame));
    clip_->setOpacity(g.reveal);
    clip_->setVisible(g.reveal > 0);
    clip_->setAcceptsPointer(g.reveal > clickableReveal);
    clip_->setAccessibleHidden(g.atRest);

    const std::optional<QRectF> card = cardTarget();
    target_->setVisible(card.has_value());
    if (card) target_->setFrame(*card);
}

bool DrawerNode::holdsContent() const
{
    // Looks one level deeper than content_, as its direct children may be containers that stand
    // there empty.
    for (const auto& child : content_->children())
        if (!child->children().empty()) return true;
    return false;
}

void DrawerNode::paint(QPainter& painter)
{
    if (!geometry_) return;
    const DrawerGeometry& g = *geometry_;
    // Closed with its content built (the hover dwell before an open): the content's picture is taken a band
    // a frame, so that the growth's first frame only draws it.
    if (progress.value() <= 0 && !progress.isMoving() && holdsContent()) {
        const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        // While bands are still left to take, another frame is requested; once progress leaves 0
        // this step is skipped.
        if (!content_->preparePicture(scale, preparedBands, painter.renderHints())) update();
    }
    const DisplayLayout& L = *displayLayout;
    const DisplayStyle& style = L.style();
    const DisplayStylePosition position = style.position();
    const auto local = DrawerGeometry::panelLocal(L.panelFrame());
    const double fade = 1 - unit(sink.value());
    const Rect restBase = local(L.restRect(0));
    // The lines' glow is whole at rest and leaves as the black surface comes in.
    const double fadeOut = g.atRest ? 1 : 1 - g.surface;
    const Motion::GlowLook strength = look();
    const double spread = swell();
    // The line itself is drawn only at rest. Once growth starts, the drawer's own shape takes over
    // in the line's colour, further down.
    const double restLine = g.atRest ? 1 : 0;
    // The pulse fills only what lit leaves open: 0.5 and 0.5 give 0.75, so two values up to 1
    // never pass 1 together.
    const double litLevel = lit.value() + (1 - lit.value()) * highlight.value();
    // setOpacity() replaces the painter's value, so each step below multiplies from this one to
    // keep the opacity the node was given.
    const double base = painter.opacity();
    painter.setPen(Qt::NoPen);

    // A. The notch's glow.
    if (style.isNotch()) {
        const DrawerShape restShape = g.restShape;
        Halo halo_{QStringLiteral("NotchShape"),
                   [restShape](const QRectF& r) { return shapePath(restShape, fromQt(r)); },
                   toQt(restBase), strength, false, 1, spread};
        // Unlike the glow of the lines below, this one does not depend on count here.
        painter.setOpacity(base * level(halo) * g.signal * fade);
        halo_.paint(painter);
    }

    // B. The virtual notch's line and its glow, giving way to the count.
    if (style.isHoverNotch()) {
        const RoundedRectShape outline = EdgePlacement::pillShape(position, 3);
        auto shape = [outline](const QRectF& r) { return toPainterPath(outline.path(fromQt(r))); };
        // As the count comes in, the line and its glow go out by the same share.
        const double group = g.signal * fade * (1 - g.counted);
        painter.save();
        painter.translate(sinkOffset());
        Halo halo_{QStringLiteral("PillLine"), shape, toQt(EdgePlacement::pinned(Motion::restLine, position, restBase)),
                   strength, true, 1, spread};
        painter.setOpacity(base * group * fadeOut * level(count > 0 && halo));
        halo_.paint(painter);
        painter.setOpacity(base * group * restLine);
        if (restLine > 0)
            RestLine::paint(painter, shape(toQt(EdgePlacement::pinned(Motion::restLine, position, g.resting))), 1,
                            litLevel);
        painter.restore();
    }

    // C. The pill: the peek pile waiting in the edge, the line and its glow.
    if (style.isPill()) {
        painter.save();
        painter.translate(sinkOffset());
        const double group = g.signal * fade;
        const QRectF card = toQt(local(L.peekCardRect()));
        const double extent = isSide(position) ? card.width() : card.height();
        // The share of the card that can hide in the edge: a tuck room of 10 on a card 40 deep
        // gives 0.25, unless peekTuckLimit is lower. With reduced motion it is 0, so the pile
        // fades in place.
        const double tuckMax =
            reduced() || extent <= 0 ? 0 : std::min(L.peekTuckRoom() / extent, Motion::peekTuckLimit);
        const double tuck = (1 - unit(peek.value())) * tuckMax;
        const QRectF placed = toQt(EdgePlacement::slide(fromQt(card), position, tuck));
        if (peek.value() > 0) {
            painter.save();
            painter.setOpacity(base * group * unit(peek.value()));
            painter.translate(placed.topLeft() + dragOffset());
            PeekPile pile_{pile, peekCount, position, card.size(), 1};
            pile_.paint(painter, [this](QPainter& p, int i, const QPainterPath& outline) {
                // A card without a usable image, or beyond the end of peekImages, gets the dark
                // gradient below, so the list may be shorter than peekCount.
                if (i < int(peekImages.size()) && peekImages[std::size_t(i)] && !peekImages[std::size_t(i)]->isNull()) {
                    fillAspect(p, outline, *peekImages[std::size_t(i)]);
                    return;
                }
                const QRectF r = outline.boundingRect();
                QLinearGradient gradient(r.topLeft(), r.bottomRight());
                gradient.setColorAt(0, QColor::fromRgbF(0.23f, 0.23f, 0.23f));
                gradient.setColorAt(1, QColor::fromRgbF(0.12f, 0.12f, 0.12f));
                p.fillPath(outline, gradient);
            });
            painter.restore();
        }
        const QRectF line = toQt(EdgePlacement::pinned(Motion::pillLine, position, g.resting));
        Halo halo_{QStringLiteral("Capsule"), [](const QRectF& r) { return capsulePath(r); }, line, strength, true, 1,
                   spread};
        painter.setOpacity(base * group * fadeOut * level(count > 0));
        halo_.paint(painter);
        painter.setOpacity(base * group * restLine);
        if (restLine > 0) RestLine::paint(painter, capsulePath(line), 1, litLevel);
        painter.restore();
    }

    // E. The drawer's surface, and for lines growing into a drawer their colour turning black.
    const QPainterPath shape = shapePath(g.shape, g.frame);
    // A growing pill is solid black at once, with the line's colour laid over it below; the other
    // styles bring the black in by g.surface, and a resting virtual notch also fades with the
    // sink.
    double surface;
    if (style.isPill())
        surface = g.atRest ? 0 : 1;
    else
        surface = g.surface * (style.isHoverNotch() && g.atRest ? fade : 1);
    painter.setOpacity(base * surface);
    if (surface > 0) painter.fillPath(shape, Qt::black);
    if (style.isPill() && !g.atRest) {
        // At a surface of 0.25 the colour still covers the black at 0.75, so the line seems to
        // darken into the drawer.
        painter.setOpacity(base * (1 - g.surface));
        painter.fillPath(shape, count > 0 ? ShelfStyle::accent() : QColor(Qt::white));
    }
    // Only when no count is showing: a count has already taken the line's place, so there is no
    // line colour to carry over.
    if (style.isHoverNotch() && g.counted == 0 && !g.atRest) {
        painter.setOpacity(base * (1 - g.surface) * fade);
        painter.fillPath(shape, count > 0 && halo ? ShelfStyle::accent() : QColor(Qt::white));
    }
    painter.setOpacity(base);
}

void DrawerNode::paintOver(QPainter& painter)
{
    // F. The unread count in the room beside the notch (notch styles with the count signal).
    if (!geometry_ || halo || displayLayout->style().isPill() || count <= 0) return;
    const DrawerGeometry& g = *geometry_;
    const double opacity = g.counted * g.signal * (1 - unit(sink.value()));
    if (opacity <= 0) return;
    const double room = std::max(trailing.value(), 0.0);
    // The badge ends 3 before the right end of the resting shape: with that end at 300 and a room
    // of 30 it spans 267 to 297.
    const QRectF badge(g.rest.maxX() - room - 3, g.rest.minY(), room, g.rest.height());
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.setPen(Qt::white);
    const QString text = ShelfStyle::countText(count);
    // The texts differ when count has changed without rollCount(); the current number is then
    // drawn directly, not the old one.
    if (countText.text() == text)
        countText.paint(painter, badge, Qt::AlignCenter, ShelfStyle::countFont());
    else
        TabularText::draw(painter, badge, Qt::AlignCenter, ShelfStyle::countFont(), text);
    painter.restore();
}

// To be called after count is set, as it reads the new value from there.
void DrawerNode::rollCount()
{
    // Hidden at 0: the next count comes in with the badge, without a roll.
    countText.set(count > 0 ? ShelfStyle::countText(count) : QString(),
                  count > 0 ? Motion::settle() : Animation::none());
    update();
}

}  // namespace vireko
