/*
 * Turns pointer reports into one tip at a time and draws it as a fading bubble. pointerMoved()
 * notes the point and keeps a single timeline check pending; once the pointer has rested, the
 * check offers the smallest eligible anchor under it to the timer. publish() then combines the
 * timer's answer with the anchor's current geometry into the shown value, and on a change makes
 * the layers sync their bubbles. Anchors and layers are linked to the center by raw pointers, so
 * each destructor has to undo its own links before the object goes.
 */
#include "app/drawer/ShelfTips.h"

#include "app/canvas/AnimationScope.h"
#include "app/canvas/BlurredShape.h"
#include "app/canvas/Canvas.h"
#include "app/canvas/PainterPath.h"
#include "app/canvas/ShelfStyle.h"
#include "app/canvas/Timeline.h"
#include "app/drawer/ShelfView.h"
#include "core/motion/Motion.h"
#include "core/motion/ShelfMetrics.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>
#include <limits>

namespace vireko {

namespace {

// Start value of both lastMove_ and dismissedAt_. The two compare equal, so a dismissal before the
// first pointer report counts as already handled.
constexpr double minusInfinity = -std::numeric_limits<double>::infinity();

// A text wrapped at a width the way tips wrap: at word boundaries, inside a word only when it is longer
// than the line.
struct Wrap {
    // QTextLayout can be neither copied nor moved, so it is held by pointer to let a Wrap be
    // returned by value.
    std::unique_ptr<QTextLayout> layout;
    double height = 0;
    int lines = 0;
};

Wrap wrapText(const QString& text, const QFont& font, double width)
{
    Wrap out;
    out.layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    out.layout->setTextOption(option);
    out.layout->beginLayout();
    for (QTextLine line = out.layout->createLine(); line.isValid(); line = out.layout->createLine()) {
        // At least 1, so that a zero or negative width still gives a usable line.
        line.setLineWidth(std::max(width, 1.0));
        // Lines stack from zero: with two lines of height 16, the first sits at 0, the second at
        // 16, and the height ends at 32.
        line.setPosition(QPointF(0, out.height));
        out.height += line.height();
        ++out.lines;
    }
    out.layout->endLayout();
    return out;
}

std::pair<double, int> wrapped(const QString& text, const QFont& font, double width)
{
    const Wrap w = wrapText(text, font, width);
    return {w.height, w.lines};
}

}  // namespace

int TipFit::linesNeeded(const QString& text, const QFont& font, double width)
{
    return wrapped(text, font, width).second;
}

void TipFit::measure(const QString& text, const QFont& font, double width, int lines)
{
    // The same question keeps the old answer in cut. Since lines_ starts at -1, the first call
    // with a real line count goes past this.
    if (width == width_ && lines == lines_ && text == text_ && font == font_) return;
    text_ = text;
    font_ = font;
    width_ = width;
    lines_ = lines;
    // The label shows `lines` lines; its copy may use one more. Cut when the copy is taller than the label.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double shown = 0, copy = 0;
    int n = 0;
    for (QTextLine line = layout.createLine(); line.isValid() && n < lines + 1; line = layout.createLine(), ++n) {
        line.setLineWidth(std::max(width, 1.0));
        if (n < lines) shown += line.height();
        copy += line.height();
    }
    layout.endLayout();
    cut = copy > shown + 0.5;
}

TipAnchor::TipAnchor()
{
    setAcceptsPointer(false);
    tip_.font = ShelfStyle::captionFont();
}

TipAnchor::~TipAnchor()
{
    // The center keeps a plain pointer to this anchor and would be left with a dangling one.
    if (center_) center_->remove(this);
}

void TipAnchor::configure(const ShelfTip& tip, std::vector<std::shared_ptr<TipFit>> fits, QPointF textAt, Edge edge,
                          bool enabled, TipCenter* center)
{
    tip_ = tip;
    fits_ = std::move(fits);
    textAt_ = textAt;
    edge_ = edge;
    enabled_ = enabled;
    // Leaves the former center before taking the new one, so an anchor is not listed in two. Off a
    // canvas nothing is added here; canvasChanged() does it later.
    if (center_ && center_ != center) center_->remove(this);
    center_ = center;
    if (center_ && canvas()) center_->add(this);
}

void TipAnchor::canvasChanged()
{
    // Leaving the canvas unregisters the anchor, which also takes down its tip if it is the
    // current one.
    if (!center_) return;
    if (canvas())
        center_->add(this);
    else
        center_->remove(this);
}

std::uint32_t TipAnchor::display() const
{
    return shelfDisplay(*this);
}

bool TipAnchor::wantsTip() const
{
    if (!enabled_) return false;
    if (fits_.empty()) return true;
    // Null fits are skipped, so a list holding nothing but nulls wants no tip, while an empty list
    // does.
    for (const auto& fit : fits_)
        if (fit && fit->cut) return true;
    return false;
}

bool TipAnchor::containsScreenPoint(const QPointF& point) const
{
    Canvas* c = canvas();
    if (!c) return false;
    // The part of the anchor that the clips around it (scrolling strips) leave visible, in canvas space.
    QRectF visible = canvasRect();
    // Each ancestor narrows the rectangle: by the bounding box of its clip if it has one, else by
    // its own frame, except for a root without a clip. A label spanning 0 to 100 in a strip
    // spanning 0 to 60 is hit at 50 but not at 80.
    for (const Node* n = parent(); n; n = n->parent())
        if (!n->clip().isEmpty()) visible &= n->toCanvas().mapRect(n->clip().boundingRect());
        else if (n->parent()) visible &= n->canvasRect();
    if (visible.isEmpty()) return false;
    // The mapping takes whole points, so the rounding remainder is added back: 10.6 maps as 11 and
    // then gets -0.4.
    const QPointF local = QPointF(c->mapFromGlobal(point.toPoint())) + (point - point.toPoint());
    return visible.contains(local);
}

std::optional<QPointF> TipAnchor::textOrigin() const
{
    if (!canvas()) return std::nullopt;
    const QRectF r = canvasRect();
    // The vertical offset counts down from the top for a top edge, otherwise up from the bottom:
    // with the bottom at 40 and an offset of 12, the text is at 28.
    if (edge_ == Edge::top) return QPointF(r.left() + textAt_.x(), r.top() + textAt_.y());
    return QPointF(r.left() + textAt_.x(), r.bottom() - textAt_.y());
}

TipCenter::TipCenter(Timeline& timeline)
    : timeline_(timeline),
      timer_(Motion::tipDelay(), Motion::tipQuickDelay(), Motion::tipWarm()),
      lastMove_(minusInfinity),
      dismissedAt_(minusInfinity)
{
}

TipCenter::~TipCenter()
{
    // The scheduled callback captures this, so it must not outlive the center.
    if (restCheck_) timeline_.cancel(restCheck_);
    for (TipAnchor* a : anchors_) a->center_ = nullptr;
    for (TipLayer* layer : layers_) layer->center_ = nullptr;
}

bool TipCenter::alive(const TipAnchor* anchor) const
{
    // Compares addresses without following the pointer, so it can be asked about an anchor that
    // may be gone.
    return anchor && std::find(anchors_.begin(), anchors_.end(), anchor) != anchors_.end();
}

void TipCenter::add(TipAnchor* anchor)
{
    if (!alive(anchor)) anchors_.push_back(anchor);
}

void TipCenter::remove(TipAnchor* anchor)
{
    anchors_.erase(std::remove(anchors_.begin(), anchors_.end(), anchor), anchors_.end());
    // For the current anchor the timer is told the pointer left. Clearing anchor_ before publish()
    // makes the shown value empty, so it does not keep the removed anchor's address.
    if (anchor_ == anchor) {
        timer_.moved(false, timeline_.now());
        anchor_ = nullptr;
        publish();
    }
}

TipAnchor* TipCenter::anchorUnderPointer() const
{
    TipAnchor* best = nullptr;
    for (TipAnchor* a : anchors_) {
        if (!a->wantsTip() || !canShow(a->display()) || !a->containsScreenPoint(lastPoint_)) continue;
        // The smallest label under the pointer wins; the first found on equal areas.
        if (!best || a->area() < best->area()) best = a;
    }
    return best;
}

void TipCenter::publish()
{
    std::optional<Shown> next;
    if (alive(anchor_) && timer_.shown() == anchor_) {
        const std::optional<QPointF> origin = anchor_->textOrigin();
        // When the tip can no longer show, the timer is dismissed too, so that it does not go on
        // reporting a tip that no layer draws.
        if (canShow(anchor_->display()) && anchor_->wantsTip() && origin)
            next = Shown{anchor_->tip(), anchor_->display(), *origin, anchor_->edge(), anchor_};
        else
            timer_.dismiss(std::nullopt);
    }
    // The comparison covers text, display, position, edge and anchor, so a label that moved counts
    // as a change, while repeated calls with nothing new start no animation.
    if (next == shown_) return;
    shown_ = next;
    AnimationScope scope(Motion::tipFade());
    // shown_ is already updated, since sync() reads it. The loop runs over a copy, so a change to
    // layers_ meanwhile does not disturb its iterators.
    for (TipLayer* layer : std::vector<TipLayer*>(layers_)) layer->sync();
    if (onChange) onChange();
}

void TipCenter::pointerMoved(const QPointF& screenPoint, bool inside)
{
    const double now = timeline_.now();
    lastMove_ = now;
    lastPoint_ = screenPoint;
    pointerInside_ = inside;
    // With a current anchor, the move either stays on it or leaves it. anchor_ is dropped when the
    // timer drops its current one, so the two keep agreeing.
    if (timer_.current()) {
        const bool stillOn = inside && alive(anchor_) && anchor_->containsScreenPoint(screenPoint);
        timer_.moved(stillOn, now);
        if (!timer_.current()) anchor_ = nullptr;
        publish();
    }
    // Further moves do not schedule again; they just advance lastMove_, and the pending check
    // works out what is left to wait.
    if (inside && !restCheck_) scheduleRestCheck(timer_.rest(now));
}

void TipCenter::scheduleRestCheck(double seconds)
{
    restCheck_ = timeline_.after(std::max(0.01, seconds), [this] { restCheckFired(); });
}

void TipCenter::restCheckFired()
{
    restCheck_ = 0;
    if (!pointerInside_) return;
    const double now = timeline_.now();
    // With a rest of 0.5, a first move at 0 and the last at 0.3, the check at 0.5 finds 0.3
    // remaining and schedules itself again. Up to 0.005 counts as elapsed.
    const double remaining = timer_.rest(now) + lastMove_ - now;
    if (remaining > 0.005) {
        scheduleRestCheck(remaining);
        return;
    }
    TipAnchor* best = anchorUnderPointer();
    timer_.rested(best ? std::optional<const TipAnchor*>(best) : std::nullopt, now);
    // The timer may decline the offer; anchor_ follows only when it was accepted.
    if (best && timer_.current() == best) anchor_ = best;
    publish();
}

void TipCenter::dismiss()
{
    // A visible tip is simply hidden. Otherwise the anchor under the pointer is handed to the
    // timer, once per pointer position: dismissedAt_ remembers the move, so more keys with a still
    // pointer skip the search.
    if (timer_.shown()) {
        timer_.dismiss(std::nullopt);
        publish();
        return;
    }
    if (!pointerInside_ || timer_.current() || dismissedAt_ == lastMove_) return;
    dismissedAt_ = lastMove_;
    TipAnchor* best = anchorUnderPointer();
    timer_.dismiss(best ? std::optional<const TipAnchor*>(best) : std::nullopt);
    if (best)
        anchor_ = best;
    else if (!timer_.current())
        anchor_ = nullptr;
    publish();
}

void TipCenter::reset()
{
    timer_.reset();
    anchor_ = nullptr;
    if (restCheck_) timeline_.cancel(restCheck_);
    restCheck_ = 0;
    // Comes last, so the layers see the timer and anchor already emptied and fade their bubbles.
    publish();
}

TipLayer::TipLayer(FrameDriver& driver, TipCenter& center, std::uint32_t display)
    : driver_(driver), center_(&center), display_(display)
{
    center.layers_.push_back(this);
    setAcceptsPointer(false);
    setAccessibleHidden(true);
    setOverflows(true);
}

TipLayer::~TipLayer()
{
    if (center_) center_->layers_.erase(std::remove(center_->layers_.begin(), center_->layers_.end(), this),
                                        center_->layers_.end());
}

void TipLayer::setArea(const QRectF& bounds, const std::optional<QRectF>& avoid)
{
    // Just stored: a bubble already up keeps its frame until the next sync().
    area_ = bounds;
    avoid_ = avoid;
}

QSizeF TipLayer::bubbleSize(const ShelfTip& tip, double maxWidth)
{
    const Size pad = ShelfMetrics::tipPadding;
    const double textWidth = std::max(maxWidth - 2 * pad.width, 1.0);
    const QFontMetricsF title(tip.font);
    // The width is the unwrapped text rounded up and capped. With a padding of 8 and a maximum of
    // 240, a title 100.3 wide gives 101 + 16 = 117. Rounding down could make the title wrap when
    // painted at the inner width.
    double width = std::min(textWidth, std::ceil(title.horizontalAdvance(tip.title)));
    double height = wrapped(tip.title, tip.font, textWidth).first;
    if (tip.detail) {
        const QFontMetricsF detail(ShelfStyle::smallFont());
        width = std::max(width, std::min(textWidth, std::ceil(detail.horizontalAdvance(*tip.detail))));
        // The gap of 2 must match the one in paintBubble(), or the detail would not fit its
        // bubble.
        height += 2 + wrapped(*tip.detail, ShelfStyle::smallFont(), textWidth).first;
    }
    return {width + 2 * pad.width, height + 2 * pad.height};
}

void TipLayer::sync()
{
    if (!center_) return;
    const std::optional<Shown>& shown = center_->shown();
    const Shown* current = bubbles_.empty() ? nullptr : &bubbles_.back().tipShown;
    const bool mine = shown && shown->display == display_;
    // A target of 1 means the last bubble is not on its way out. One that is fading is not
    // revived, even for the same anchor; a new bubble is made.
    if (mine && current && bubbles_.back().opacity->target() == 1 && current->anchor == shown->anchor) {
        // The same label, moved or retitled: its bubble goes with it.
        bubbles_.back().tipShown = *shown;
        bubbles_.back().frame = frameFor(*shown);
        update();
        return;
    }
    // The bubble of another label is another bubble: the old one fades where it was.
    for (Bubble& b : bubbles_) b.opacity->set(0);
    if (mine) {
        Bubble b{*shown, frameFor(*shown), std::make_shared<Animated>(driver_, 0)};
        // Starts from 0 and rises with the animation scope that publish() has open around this
        // call.
        b.opacity->set(1);
        bubbles_.push_back(std::move(b));
    }
    // Drops bubbles that have finished fading. One that finishes later stays in the list,
    // unpainted at zero opacity, until another sync.
    bubbles_.erase(std::remove_if(bubbles_.begin(), bubbles_.end(),
                                  [](const Bubble& b) { return b.opacity->target() == 0 && !b.opacity->isMoving(); }),
                   bubbles_.end());
    update();
}

QRectF TipLayer::frameFor(const Shown& shown) const
{
    const double width = std::min(area_.width(), ShelfMetrics::tipMaxWidth);
    const QSizeF size = bubbleSize(shown.tip, width);
    const Rect frame =
        TipPlacement::frame({size.width(), size.height()}, {shown.textOrigin.x(), shown.textOrigin.y()}, shown.edge,
                            ShelfMetrics::tipPadding, fromQt(area_),
                            avoid_ ? std::optional<Rect>(fromQt(*avoid_)) : std::nullopt);
    return toQt(frame);
}

std::optional<QRectF> TipLayer::bubbleFrame() const
{
    // A bubble that is fading out does not count as present.
    if (bubbles_.empty() || bubbles_.back().opacity->target() != 1) return std::nullopt;
    return bubbles_.back().frame;
}

void TipLayer::paintBubble(QPainter& painter, const Bubble& b) const
{
    const double opacity = b.opacity->value();
    if (opacity <= 0) return;
    painter.save();
    // Multiplied with the painter's own opacity, so a bubble at 0.5 within a layer at 0.5 is drawn
    // at 0.25.
    painter.setOpacity(painter.opacity() * opacity);
    const QRectF r = b.frame;
    BlurredShape::paintRoundedShadow(painter, r.translated(0, 6), ShelfStyle::tipCorner, 9, ShelfStyle::black(0.6));
    QPainterPath shape;
    shape.addRoundedRect(r, ShelfStyle::tipCorner, ShelfStyle::tipCorner);
    painter.fillPath(shape, ShelfStyle::tipBackground());
    painter.setPen(QPen(ShelfStyle::tipBorder(), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    // The inset of half the pen width keeps the border inside the fill, and the radius shrinks by
    // the same amount so the corners stay parallel.
    painter.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), ShelfStyle::tipCorner - 0.5, ShelfStyle::tipCorner - 0.5);
    const Size pad = ShelfMetrics::tipPadding;
    const QRectF text = r.adjusted(pad.width, pad.height, -pad.width, -pad.height);
    const double titleHeight = wrapped(b.tipShown.tip.title, b.tipShown.tip.font, text.width()).first;
    painter.setPen(ShelfStyle::primaryText());
    wrapText(b.tipShown.tip.title, b.tipShown.tip.font, text.width()).layout->draw(&painter, text.topLeft());
    if (b.tipShown.tip.detail) {
        painter.setPen(ShelfStyle::tertiaryText());
        wrapText(*b.tipShown.tip.detail, ShelfStyle::smallFont(), text.width())
            .layout->draw(&painter, QPointF(text.left(), text.top() + titleHeight + 2));
    }
    painter.restore();
}

void TipLayer::paint(QPainter& painter)
{
    // Oldest first, so the current bubble lies over those fading out.
    for (const Bubble& b : bubbles_) paintBubble(painter, b);
}

}  // namespace vireko
