// Tooltips over cut-off labels. A label measures whether its text is cut (TipFit) and puts an invisible
// TipAnchor node behind itself; the one TipCenter decides, from the pointer's rests and moves, which anchor's
// tip shows; the TipLayer of each display draws the bubble with its title exactly over the label's text.
//
// For label authors: keep a shared TipFit per measured text, call TipFit::measure() when laying the label
// out, and add a TipAnchor child covering the label with configure(tip, {fit}, textAt, edge, enabled,
// center). The anchor never takes the pointer, so the label keeps its own presses and hover.
#pragma once

#include "app/canvas/Animated.h"
#include "app/canvas/Node.h"
#include "core/display/TipPlacement.h"
#include "core/display/TipTimer.h"

#include <QFont>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vireko {

class Timeline;
class TipCenter;
class TipLayer;

struct ShelfTip {
    QString title;
    std::optional<QString> detail;
    QFont font;
    bool operator==(const ShelfTip&) const = default;
};

// Whether a label is cut off: its text, at the label's width, needs more lines than the label shows.
struct TipFit {
    bool cut = false;
    // Lays `text` out in `font` at `width` and records whether it needs more than `lines` lines (half a point
    // of height absorbs rounding).
    void measure(const QString& text, const QFont& font, double width, int lines);
    static int linesNeeded(const QString& text, const QFont& font, double width);

private:
    // What was measured last: a label laid out again at every frame is measured once.
    QString text_;
    QFont font_;
    double width_ = -1;
    int lines_ = -1;
};

class TipAnchor : public Node {
public:
    using Edge = TipPlacement::Edge;

    TipAnchor();
    ~TipAnchor() override;

    // Stores what the anchor stands for and registers with the center while on a canvas.
    void configure(const ShelfTip& tip, std::vector<std::shared_ptr<TipFit>> fits, QPointF textAt, Edge edge,
                   bool enabled, TipCenter* center);
    const ShelfTip& tip() const { return tip_; }
    Edge edge() const { return edge_; }
    std::uint32_t display() const;
    // Enabled, and cut (or without fits to say otherwise).
    bool wantsTip() const;
    // Whether the visible part of the anchor (clipped by the nodes around it) holds a screen point.
    bool containsScreenPoint(const QPointF& point) const;
    // The label's text origin in its canvas's coordinates; none off a canvas.
    std::optional<QPointF> textOrigin() const;
    double area() const { return bounds().width() * bounds().height(); }

    bool contains(const QPointF&) const override { return false; }
    void canvasChanged() override;

private:
    friend class TipCenter;
    ShelfTip tip_;
    std::vector<std::shared_ptr<TipFit>> fits_;
    QPointF textAt_;
    Edge edge_ = Edge::top;
    bool enabled_ = true;
    TipCenter* center_ = nullptr;
};

class TipCenter {
public:
    struct Shown {
        ShelfTip tip;
        std::uint32_t display = 0;
        QPointF textOrigin;
        TipPlacement::Edge edge = TipPlacement::Edge::top;
        const TipAnchor* anchor = nullptr;
        bool operator==(const Shown&) const = default;
    };

    explicit TipCenter(Timeline& timeline);
    ~TipCenter();

    // Until set, no tip shows anywhere.
    std::function<bool(std::uint32_t display)> canShow = [](std::uint32_t) { return false; };
    // Runs, inside an animation scope with the tip fade, whenever the shown tip changes (after the tip
    // layers, which follow by themselves).
    std::function<void()> onChange;

    const std::optional<Shown>& shown() const { return shown_; }
    void add(TipAnchor* anchor);
    void remove(TipAnchor* anchor);
    // Every pointer report: a screen point, and whether it is inside the open drawer.
    void pointerMoved(const QPointF& screenPoint, bool inside);
    // A key, a press or a scroll: hides the tip that is up, or keeps the one under the pointer from coming.
    void dismiss();
    // The drawer closed: no tip, no warmth, no pending check.
    void reset();
    bool isRestCheckPending() const { return restCheck_ != 0; }

private:
    friend class TipLayer;
    TipAnchor* anchorUnderPointer() const;
    bool alive(const TipAnchor* anchor) const;
    void publish();
    void scheduleRestCheck(double seconds);
    void restCheckFired();

    Timeline& timeline_;
    TipTimer<const TipAnchor*> timer_;
    std::vector<TipAnchor*> anchors_;
    TipAnchor* anchor_ = nullptr;
    double lastMove_;
    QPointF lastPoint_;
    bool pointerInside_ = false;
    double dismissedAt_;
    std::uint64_t restCheck_ = 0;
    std::optional<Shown> shown_;
    std::vector<TipLayer*> layers_;
};

// Draws the bubble of the shown tip when it belongs to its display; takes no pointer.
class TipLayer : public Node {
public:
    TipLayer(FrameDriver& driver, TipCenter& center, std::uint32_t display);
    ~TipLayer() override;
    // Where bubbles must stay, and what they keep clear of (the notch), in the layer's coordinates.
    void setArea(const QRectF& bounds, const std::optional<QRectF>& avoid);
    // Follows the center's shown tip; the center calls it on every change.
    void sync();
    // The bubble drawn now, if any: its frame in the layer's coordinates.
    std::optional<QRectF> bubbleFrame() const;

    bool contains(const QPointF&) const override { return false; }
    void paint(QPainter& painter) override;

    // The bubble's size for a tip within a width: title (and detail) wrapped, plus the padding.
    static QSizeF bubbleSize(const ShelfTip& tip, double maxWidth);

private:
    using Shown = TipCenter::Shown;
    struct Bubble {
        Shown tipShown;
        QRectF frame;
        std::shared_ptr<Animated> opacity;
    };
    void paintBubble(QPainter& painter, const Bubble& bubble) const;
    QRectF frameFor(const Shown& shown) const;

    friend class TipCenter;
    FrameDriver& driver_;
    TipCenter* center_;
    std::uint32_t display_;
    QRectF area_;
    std::optional<QRectF> avoid_;
    std::vector<Bubble> bubbles_;  // the current one last; earlier ones fade out
};

}  // namespace vireko
