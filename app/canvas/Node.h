// A light drawing node of a canvas: one rectangle in its parent, painted with QPainter, with children drawn
// over it. Cards, grids, rails, headers and the drawer itself are nodes; a panel holds no other widgets.
//
// How to write one:
// - Subclass Node, override paint() (local coordinates: the origin is the node's top-left corner, one unit
//   is one point) and, for input, contains(), pressed()/moved()/released(), wheel() and hoverChanged().
// - Place children with setFrame() in the parent's coordinates; keep drawing and children inside the
//   node's bounds (nodes outside the visible area are skipped) or call setOverflows(true). Painter state that applies to a node and
//   its subtree: setOpacity(), setTransform() (about the node's origin, after moving it to its frame),
//   setClip() (an antialiased path in local coordinates) and setGroupOpacity() (the subtree is composited
//   as one layer, so overlapping children do not show through each other while fading).
// - Anything that moves is an Animated value (driver() gives the canvas's frame driver); read it in
//   paint() and update your children's frames from it in layout(), which the canvas calls before every
//   paint. Call update() after changing something that is drawn.
// - A node that leaves with a transition hands itself to leave() and a ghost of it fades or slides out.
// - Accessibility: setAccessibleName() makes the node one of the canvas's accessible children;
//   setAccessibleHidden() hides a whole subtree (for example content still growing in).
#pragma once

#include <QAccessible>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <memory>
#include <optional>
#include <vector>

namespace vireko {

class Canvas;
class FrameDriver;
struct Transition;
struct Animation;

struct PointerEvent {
    // In the receiving node's coordinates, and in the canvas's.
    QPointF position;
    QPointF canvasPosition;
    Qt::MouseButton button = Qt::LeftButton;
    Qt::KeyboardModifiers modifiers;
    // The canvas's timeline, seconds.
    double time = 0;
};

struct WheelEvent {
    QPointF position;
    // Precise deltas in points when the device has them (touchpads), else 0.
    QPointF pixelDelta;
    // Eighths of a degree, as Qt reports them; 120 is one notch.
    QPoint angleDelta;
    Qt::ScrollPhase phase = Qt::NoScrollPhase;
    double time = 0;
};

class Node {
public:
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Tree. Children paint in order, later ones on top; hit testing goes the other way.
    template <class T, class... Args>
    T& add(Args&&... args)
    {
        auto child = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *child;
        insert(std::move(child), children_.size());
        return ref;
    }
    Node& insert(std::unique_ptr<Node> child, std::size_t index);
    std::unique_ptr<Node> take(Node& child);
    void removeChildren();
    Node* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    std::size_t indexOf(const Node& child) const;
    // The canvas the node is shown on, or null while it is not in a canvas's tree.
    Canvas* canvas() const { return canvas_; }

    // Geometry and painter state.
    QRectF frame() const { return frame_; }
    void setFrame(const QRectF& frame);
    QRectF bounds() const { return QRectF(QPointF(), frame_.size()); }
    double opacity() const { return opacity_; }
    void setOpacity(double opacity);
    const QTransform& transform() const { return transform_; }
    void setTransform(const QTransform& transform);
    const QPainterPath& clip() const { return clip_; }
    void setClip(const QPainterPath& clip);
    void clearClip() { setClip(QPainterPath()); }
    // The clip is a plain rectangle that nothing inside erases through: under an upright painter whose
    // device pixels it meets at whole pixels, it cuts the painter itself instead of a layer.
    void setClipIsRect(bool rect) { clipIsRect_ = rect; }
    void setGroupOpacity(bool group) { groupOpacity_ = group; }
    // A node is skipped when its bounds lie outside what is shown; one that draws (or has children) outside
    // its bounds says so here.
    void setOverflows(bool overflows) { overflows_ = overflows; }
    // While the node's transform shrinks it, draw its content from a picture taken at full size instead of
    // painting the subtree at every scale (the drawer's growing content). update() on any node of the subtree
    // retakes the picture; values animating inside the subtree do not show until it grows to full size.
    void setCachedWhenShrunk(bool cached) { cachedWhenShrunk_ = cached; }
    // Takes the next of `bands` bands of that picture at a device scale ahead of time (a drawer about to grow
    // spreads it over the frames before), so that the first shrunk frame only draws it. True once the
    // picture is whole and current; update() in the subtree starts it again.
    bool preparePicture(double deviceScale, int bands, QPainter::RenderHints hints);
    // While restsAsPicture() holds and the painter is upright, draw the node and its subtree from a picture
    // taken once at the device's scale, `margin` larger than its bounds on every side for what overflows
    // (a deck whose tilted cards only move along with it); update() anywhere in the subtree retakes it.
    void setCachedAtRest(double margin) { restMargin_ = margin; }
    virtual bool restsAsPicture() const { return false; }
    // Something drawn animates (values read in paint that update() does not follow): no picture holds it.
    virtual bool isAnimating() const { return false; }
    bool isVisible() const { return visible_; }
    void setVisible(bool visible);
    // Whether the node and its subtree take the pointer (hover, presses, wheel); drawing is unaffected.
    bool acceptsPointer() const { return acceptsPointer_; }
    void setAcceptsPointer(bool accepts) { acceptsPointer_ = accepts; }
    // Local to parent: move to the frame's origin, then the node's transform.
    QTransform toParent() const;
    // Local to canvas coordinates, and back.
    QTransform toCanvas() const;
    QPointF mapFromCanvas(const QPointF& point) const;
    QRectF canvasRect() const { return toCanvas().mapRect(bounds()); }

    // Leaves with a ghost: the child is drawn once into a picture, removed at once, and the picture fades
    // (and moves by the transition's offset) with the animation, then goes. Without an animation, or
    // outside a canvas, the child just goes.
    void leave(Node& child, const Transition& transition, const Animation& animation);

    // Accessibility.
    void setAccessibleName(const QString& name);
    QString accessibleName() const { return accessibleName_; }
    // The state a control reads out after its name ("Collapsed"), and what pressing it does.
    void setAccessibleValue(const QString& value) { accessibleValue_ = value; }
    QString accessibleValue() const { return accessibleValue_; }
    void setAccessibleHint(const QString& hint) { accessibleHint_ = hint; }
    QString accessibleHint() const { return accessibleHint_; }
    void setAccessibleRole(QAccessible::Role role) { role_ = role; }
    QAccessible::Role accessibleRole() const { return role_; }
    void setAccessibleHidden(bool hidden) { accessibleHidden_ = hidden; }
    bool isAccessibleHidden() const { return accessibleHidden_; }
    // Reported as the element's selected state (a chosen tile or row).
    void setAccessibleSelected(bool selected) { accessibleSelected_ = selected; }
    bool isAccessibleSelected() const { return accessibleSelected_; }

    void update();
    // The canvas's frame driver; only valid while the node is in a canvas.
    FrameDriver& driver() const;

    // Called before every paint, top down: place children from the animated values here.
    virtual void layout() {}
    virtual void paint(QPainter& painter);
    // Drawn after the children, on top of them.
    virtual void paintOver(QPainter& painter);
    // Of `inside`, a rectangle within the clip, the part a clipped node at full opacity may have painted
    // straight onto the device instead of through its layer. A node that erases or fades its own content
    // (a composition mode other than source-over) has a clip, for a layer of its own, and leaves out where
    // it does so: only its layer keeps that from what lies beneath.
    virtual QRectF directArea(const QRectF& inside) const { return inside; }
    // Whether a local point is on the node (the clip counts too); the bounds by default.
    virtual bool contains(const QPointF& point) const;
    virtual void hoverChanged(bool inside);
    // Answer true to take the pointer until the release; unhandled presses go on to the parent.
    virtual bool pressed(const PointerEvent& event);
    virtual void moved(const PointerEvent& event);
    virtual void released(const PointerEvent& event);
    // The pointer was taken away (the node left, or the canvas lost it) before the release.
    virtual void cancelled();
    // Answer true when the wheel was used; otherwise it goes on to the parent.
    virtual bool wheel(const WheelEvent& event);
    // The node came onto a canvas or left it (canvas() tells which).
    virtual void canvasChanged();

private:
    // Draws `area` of the node (its own coordinates) into the kept picture at `scale`, unless the picture is
    // current, whole and of that size.
    void takePicture(const QRectF& area, double scale, QPainter::RenderHints hints);
    friend class Canvas;
    void attach(Canvas* canvas);
    void paintTree(QPainter& painter);
    void paintContent(QPainter& painter);
    // A change of the node's place or painter state: its parent's picture is stale, its own is not.
    void placeChanged();

    Node* parent_ = nullptr;
    Canvas* canvas_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    QRectF frame_;
    double opacity_ = 1;
    QTransform transform_;
    QPainterPath clip_;
    // The largest rectangle found inside the clip, worked out when first needed.
    std::optional<QRectF> innerClip_;
    bool groupOpacity_ = false;
    bool clipIsRect_ = false;
    bool overflows_ = false;
    bool cachedWhenShrunk_ = false;
    double restMargin_ = -1;
    bool pictureDirty_ = true;
    // The picture holds every band, and how many bands were taken of one still being prepared.
    bool pictureWhole_ = false;
    int preparedBands_ = 0;
    QImage picture_;
    bool visible_ = true;
    bool acceptsPointer_ = true;
    QString accessibleName_;
    QString accessibleValue_;
    QString accessibleHint_;
    QAccessible::Role role_ = QAccessible::StaticText;
    bool accessibleHidden_ = false;
    bool accessibleSelected_ = false;
    // Reused between frames while the layer keeps its size.
    QImage layer_;
    // What of each band around the layer's core lies inside the clip, for the clip at a place in the layer.
    struct CutMasks {
        QTransform toLayer;
        double scale;
        std::vector<QRect> bands;
        std::vector<QImage> masks;
    };
    std::unique_ptr<CutMasks> cutMasks_;
};

}  // namespace vireko
