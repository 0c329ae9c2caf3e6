/*
 * Scrolls a strip of cards along one axis from two sources: left-button drags, seen through an
 * event filter on the canvas, and wheel inputs. Both go into scroll_, and its answers come back
 * through apply(), which shows the move, reports the visible range and may start a drag-out.
 * show() records where the strip rests and how it gets there, and layout() then places the content
 * at shownOffset(). The scroll model hears of a content length once layout() has seen a viewport
 * with a real size; until then the length waits in pendingLength_.
 */
#include "app/items/DragScrollerNode.h"

#include "app/canvas/Animated.h"
#include "app/canvas/Canvas.h"
#include "app/items/DragLift.h"
#include "app/shelf/ShelfModelAdapter.h"
#include "core/motion/Motion.h"
#include "core/motion/ShelfMetrics.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace vireko {

namespace {

// How far ahead a release looks: the pointer's speed over this long carries the strip on.
constexpr double predictAhead = 0.25;
// The pointer places the release velocity is measured over.
constexpr double sampleWindow = 0.06;

}  // namespace

// Watches the canvas's mouse events beside the nodes that take them, so that a drag that begins on a card
// scrolls the strip while the card still sees its press and release.
class DragScrollerNode::Watcher final : public QObject {
public:
    explicit Watcher(DragScrollerNode& node) : node_(node) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                auto* e = static_cast<QMouseEvent*>(event);
                if (e->button() != Qt::LeftButton) break;
                const QPointF at = node_.mapFromCanvas(e->position());
                // A gesture has to start inside the visible strip. Moves and releases test
                // pressAt_ rather than the bounds, so a drag is still followed after the pointer
                // has left the strip.
                if (node_.isVisible() && node_.bounds().contains(at)) node_.dragPressed(at, node_.now());
                break;
            }
            case QEvent::MouseMove: {
                auto* e = static_cast<QMouseEvent*>(event);
                if (node_.pressAt_ && (e->buttons() & Qt::LeftButton))
                    node_.dragMoved(node_.mapFromCanvas(e->position()), node_.now());
                break;
            }
            case QEvent::MouseButtonRelease: {
                auto* e = static_cast<QMouseEvent*>(event);
                if (e->button() == Qt::LeftButton && node_.pressAt_)
                    node_.dragReleased(node_.mapFromCanvas(e->position()), node_.now());
                break;
            }
            default:
                break;
        }
        // False lets the event go on to the canvas; true would swallow it before a card could
        // react.
        return false;
    }

private:
    DragScrollerNode& node_;
};

DragScrollerNode::DragScrollerNode(bool vertical, StacksActions actions,
                                   std::function<void(ClosedRange<double>)> onRange)
    : vertical_(vertical),
      actions_(std::move(actions)),
      onRange_(std::move(onRange)),
      scroll_(vertical, Motion::dragTipDelay())
{
    content_ = &add<Node>();
    content_->setOverflows(true);
}

DragScrollerNode::~DragScrollerNode()
{
    // The registered handler captures this node, so it has to be withdrawn before the node is
    // gone.
    if (wheelToken_ && actions_.removeWheel) actions_.removeWheel(*wheelToken_);
    if (watcher_ && watched_) watched_->removeEventFilter(watcher_.get());
}

double DragScrollerNode::now() const
{
    // Without a canvas there is no timeline, and the time reads 0.
    return canvas() ? canvas()->timeline().now() : 0;
}

Size DragScrollerNode::viewportSize() const
{
    return Size{frame().width(), frame().height()};
}

double DragScrollerNode::shownOffset() const
{
    // A running settle comes first because show() has already put offset_ at the settle's end
    // point. Before the first canvas there is no offset_, and the resting offset stands in.
    if (settle_) return settle_->position(now());
    return offset_ ? offset_->value() : restingOffset_;
}

void DragScrollerNode::canvasChanged()
{
    if (Canvas* c = canvas()) {
        // The animated values are made once, starting from the offset reached so far, and are kept
        // when the node later changes canvas.
        if (!offset_) offset_ = std::make_unique<Animated>(driver(), restingOffset_);
        if (!ticker_) ticker_ = std::make_unique<Animated>(driver(), 0);
        if (!watcher_) watcher_ = std::make_unique<Watcher>(*this);
        if (watched_ && watched_ != c) watched_->removeEventFilter(watcher_.get());
        // Qt does not install the same filter twice on one object, so a repeated call for the same
        // canvas still delivers each event once.
        c->installEventFilter(watcher_.get());
        watched_ = c;
        if (!wheelToken_ && actions_.addWheel) {
            wheelToken_ = actions_.addWheel([this](const StripScroll::Input& in) { input(in); });
        }
    } else {
        if (watched_ && watcher_) watched_->removeEventFilter(watcher_.get());
        watched_ = nullptr;
        dragCancelled();
        // Gone from the drawer: the model forgets the handler only if no newer strip replaced it.
        if (wheelToken_ && actions_.removeWheel) actions_.removeWheel(*wheelToken_);
        wheelToken_.reset();
    }
}

void DragScrollerNode::setContentLength(double length)
{
    // Before the first sized layout the length is just stored. Afterwards an unchanged length
    // stops here, so the owner can call this in each of its layouts without setting off a move.
    pendingLength_ = length;
    if (!appeared_) return;
    if (length != scroll_.contentLength()) apply(scroll_.contentLengthChanged(length));
}

void DragScrollerNode::report(std::optional<ClosedRange<double>> range)
{
    if (range && onRange_) onRange_(*range);
}

// restingOffset_ takes the target of a move at once, while offset_ or settle_ holds what is drawn
// on the way there.
void DragScrollerNode::show(const StripScroll::Move& move)
{
    switch (move.kind) {
        case StripScroll::Move::Kind::none:
            return;
        case StripScroll::Move::Kind::jump:
            settle_.reset();
            restingOffset_ = move.offset;
            if (offset_) offset_->jump(move.offset);
            break;
        case StripScroll::Move::Kind::glide: {
            // Read before settle_ is cleared. With a settle in flight offset_ already stands at
            // its end, so reading later would make the strip jump there before gliding.
            const double from = shownOffset();
            settle_.reset();
            restingOffset_ = move.offset;
            if (offset_) {
                offset_->jump(from);
                offset_->animate(move.offset, Motion::foldSpring2());
            }
            break;
        }
        case StripScroll::Move::Kind::settle:
            // The critically damped motion the scroll model computes for itself, drawn from it.
            settle_ = move.spring;
            restingOffset_ = move.spring.to;
            if (offset_) offset_->jump(move.spring.to);
            // The settle is a function of time with no animation of its own. The ticker's value is
            // not read; it runs beside the settle for one and a half times its duration, so a
            // duration of 0.4 gives 0.6.
            if (ticker_) {
                ticker_->jump(0);
                ticker_->animate(1, Animation::timing(TimingCurve::linear(), 1.5 * move.spring.duration));
            }
            break;
    }
    update();
}

void DragScrollerNode::apply(const DragScroll::Effects& e)
{
    if (e.move) show(*e.move);
    if (e.pressDragged && actions_.pressDragged) actions_.pressDragged();
    if (e.pointerScrolled && actions_.pointerScrolled) actions_.pointerScrolled();
    report(e.range);
    if (e.dragOut) {
        // The card is the one the drag began over.
        std::optional<ShelfItem> item = startItem_;
        // Without a matching item the lift is still prepared below, but beginDragOut() is not
        // called.
        if (item && item->id != *e.dragOut) item.reset();
        // The lift has to be recorded before beginDragOut(), because the drag-out takes the
        // pending record for its picture and its source window.
        DragLift::shared().lift(*e.dragOut, QSizeF(e.relative.width, e.relative.height));
        if (item && actions_.beginDragOut) {
            const Size card = ShelfMetrics::cardSizeFor(vertical_);
            actions_.beginDragOut(*item, QSizeF(card.width, card.height));
            // A drag-out runs its own loop; once it returns with the button up the gesture is over.
            if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) dragCancelled();
        }
    }
}

void DragScrollerNode::input(const StripScroll::Input& in)
{
    apply(scroll_.wheel(in, now()));
}

bool DragScrollerNode::wheel(const WheelEvent& event)
{
    // An event handed over here can come back through the handler registered in canvasChanged(),
    // which calls input().
    if (actions_.wheel) return actions_.wheel(event);
    // Drawn without a shelf model: the strip takes the wheel itself, converted as the model would.
    const ScrollEvent e =
        ShelfModelAdapter::scrollEvent(event.pixelDelta.toPoint(), event.angleDelta, event.time);
    input(e.input());
    return true;
}

// Nothing goes to the scroll model yet. A press that never becomes a drag ends in dragReleased()
// without a dragEnded(), so a plain click does not move the strip.
void DragScrollerNode::dragPressed(QPointF at, double time)
{
    pressAt_ = at;
    dragging_ = false;
    startItem_.reset();
    samples_.clear();
    samples_.emplace_back(time, at);
}

void DragScrollerNode::dragMoved(QPointF at, double time)
{
    if (!pressAt_) return;
    // Measured from the press and not from the last move, so it includes the stretch covered
    // before the threshold was reached.
    const QPointF t = at - *pressAt_;
    if (!dragging_) {
        // The straight-line distance counts, whatever the axis: a move by (3, 4) is 5. Shorter
        // moves leave no sample.
        if (std::hypot(t.x(), t.y()) < Motion::dragThreshold) return;
        dragging_ = true;
        // The card under the pointer when the drag began.
        startItem_ = actions_.hoveredItem ? actions_.hoveredItem() : std::nullopt;
    }
    // Places older than the window drop off the front, but two are kept so that sparse moves still
    // leave a span to measure. With samples at 0, 0.05 and 0.10 the first is 0.10 old and goes,
    // and the other two stay.
    samples_.emplace_back(time, at);
    while (samples_.size() > 2 && time - samples_.front().first > sampleWindow) samples_.pop_front();
    const bool out = actions_.isDraggingOut && actions_.isDraggingOut();
    const std::optional<QString> hovered = startItem_ ? std::optional(startItem_->id) : std::nullopt;
    apply(scroll_.dragChanged(Point{t.x(), t.y()}, Point{at.x(), at.y()}, hovered, out, time));
}

void DragScrollerNode::dragReleased(QPointF at, double time)
{
    if (!pressAt_) return;
    if (dragging_) {
        samples_.emplace_back(time, at);
        QPointF velocity;
        const auto& first = samples_.front();
        // The speed runs from the oldest kept place to the release, so a pause before letting go
        // lengthens dt and weakens the throw. Moving 30 in 0.05 is a speed of 600, which looks 150
        // ahead. With dt at 0 the velocity stays zero instead of dividing by it.
        const double dt = time - first.first;
        if (dt > 0) velocity = (at - first.second) / dt;
        const QPointF ahead = velocity * predictAhead;
        apply(scroll_.dragEnded(Point{ahead.x(), ahead.y()}, time));
    }
    dragCancelled();
}

// Forgets the press and applies no move, so a glide or settle that has already started runs on.
void DragScrollerNode::dragCancelled()
{
    pressAt_.reset();
    dragging_ = false;
    startItem_.reset();
    samples_.clear();
    scroll_.dragReset();
}

void DragScrollerNode::layout()
{
    setClip([this] {
        QPainterPath p;
        p.addRect(bounds());
        return p;
    }());
    const Size viewport = viewportSize();
    // The viewport is introduced first and the stored length follows, once. Later layouts pass on
    // the viewport when its size has changed.
    if (!appeared_ && viewport.width > 0 && viewport.height > 0) {
        appeared_ = true;
        report(scroll_.appeared(viewport).range);
        apply(scroll_.contentLengthChanged(pendingLength_));
    } else if (appeared_ && viewport != scroll_.viewport()) {
        apply(scroll_.viewportChanged(viewport));
    }
    // After this shownOffset() falls back to offset_, which show() already placed at the settle's
    // end point.
    if (settle_ && settle_->isOver(now())) settle_.reset();
    const double o = shownOffset();
    const double length = std::max(pendingLength_, 0.0);
    // The content moves against the offset: at an offset of 40 a vertical strip's content starts
    // at y = -40.
    if (vertical_)
        content_->setFrame(QRectF(0, -o, frame().width(), length));
    else
        content_->setFrame(QRectF(-o, 0, length, frame().height()));
}

QRectF DragScrollerNode::directArea(const QRectF& inside) const
{
    // Not where paintOver() fades the content out.
    const double fade = Motion::overscroll;
    const QRectF b = bounds();
    QRectF r = inside;
    if (vertical_) {
        if (scroll_.fadesStart()) r.setTop(std::max(r.top(), b.top() + fade));
        if (scroll_.fadesEnd()) r.setBottom(std::min(r.bottom(), b.bottom() - fade));
    } else {
        if (scroll_.fadesStart()) r.setLeft(std::max(r.left(), b.left() + fade));
        if (scroll_.fadesEnd()) r.setRight(std::min(r.right(), b.right() - fade));
    }
    // In a strip shorter than its two fades the cuts cross and the rectangle turns invalid; an
    // empty one is returned then. With a fade of 20, a strip 300 long that fades at both ends
    // keeps 20 to 280.
    return r.isValid() ? r : QRectF();
}

void DragScrollerNode::paintOver(QPainter& p)
{
    // The content fades out over the last stretch towards an end beyond which more of it lies.
    const double fade = Motion::overscroll;
    const QRectF b = bounds();
    p.save();
    // This mode erases what is already painted in proportion to the alpha drawn over it, so the
    // black of the gradient never shows as a colour.
    p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    p.setPen(Qt::NoPen);
    // The gradient starts at the strip's outer edge, where alpha 255 erases fully, and runs
    // inwards to 0. For the far end its two points are therefore swapped.
    auto edge = [&](bool start) {
        QRectF r;
        QLinearGradient g;
        if (vertical_) {
            r = start ? QRectF(b.left(), b.top(), b.width(), fade) : QRectF(b.left(), b.bottom() - fade, b.width(), fade);
            g = QLinearGradient(0, start ? r.top() : r.bottom(), 0, start ? r.bottom() : r.top());
        } else {
            r = start ? QRectF(b.left(), b.top(), fade, b.height()) : QRectF(b.right() - fade, b.top(), fade, b.height());
            g = QLinearGradient(start ? r.left() : r.right(), 0, start ? r.right() : r.left(), 0);
        }
        g.setColorAt(0, QColor(0, 0, 0, 255));
        g.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(r, g);
    };
    if (scroll_.fadesStart()) edge(true);
    if (scroll_.fadesEnd()) edge(false);
    p.restore();
}

}  // namespace vireko
