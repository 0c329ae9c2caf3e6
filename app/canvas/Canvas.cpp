/*
 * Connects a node tree to Qt's painting, input and accessibility. Widget events are passed to the
 * public pointer and wheel methods, which find the deepest node by hitTest and offer the event to
 * it and then to its ancestors. Two pieces of state steer this: hover_, the chain under the
 * pointer, and grab_, the node that took the press and gets the moves until release. Handlers may
 * remove nodes, so forget must clear a node from both, and from the accessible faces, before its
 * memory goes.
 */
#include "app/canvas/Canvas.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace vireko {

namespace {

// The accessible face of one named node: a virtual child of its canvas.
class NodeAccessible final : public QAccessibleInterface {
public:
    NodeAccessible(Canvas* canvas, Node* node) : canvas_(canvas), node_(node) {}
    // Cuts the face off from a node that is going away; isValid turns false and the queries return
    // empty answers.
    void drop() { node_ = nullptr; }

    bool isValid() const override { return canvas_ && node_; }
    // With no QObject behind the face, Qt cannot look it up by object; accessibleIds does that
    // job.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return canvas_ ? canvas_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return canvas_ ? QAccessible::queryAccessibleInterface(canvas_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (!node_) return {};
        switch (t) {
            case QAccessible::Name:
                return node_->accessibleName();
            case QAccessible::Value:
                return node_->accessibleValue();
            case QAccessible::Description:
                return node_->accessibleHint();
            default:
                return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid()) return {};
        const QRectF local = node_->canvasRect();
        return QRect(canvas_->mapToGlobal(local.topLeft().toPoint()), local.size().toSize());
    }
    QAccessible::Role role() const override { return node_ ? node_->accessibleRole() : QAccessible::NoRole; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!node_ || !node_->isVisible()) s.invisible = true;
        if (node_ && node_->isAccessibleSelected()) s.selected = true;
        return s;
    }

private:
    QPointer<Canvas> canvas_;
    Node* node_;
};

// Maps a node's address to its registered face. Entries must be erased with their node, or a new
// node at the same address would be given the old face.
QHash<const Node*, QAccessible::Id>& accessibleIds()
{
    static QHash<const Node*, QAccessible::Id> ids;
    return ids;
}

// Creates a face on first request and returns the same one afterwards. Registering hands the face
// to Qt, so it is freed by deleteAccessibleInterface in forget and not by a plain delete.
QAccessibleInterface* faceOf(Canvas* canvas, Node* node)
{
    auto& ids = accessibleIds();
    if (auto it = ids.find(node); it != ids.end()) return QAccessible::accessibleInterface(*it);
    auto* face = new NodeAccessible(canvas, node);
    ids.insert(node, QAccessible::registerAccessibleInterface(face));
    return face;
}

class CanvasAccessible final : public QAccessibleWidget {
public:
    explicit CanvasAccessible(Canvas* canvas) : QAccessibleWidget(canvas, QAccessible::Grouping) {}
    Canvas* canvas() const { return static_cast<Canvas*>(widget()); }
    int childCount() const override { return static_cast<int>(canvas()->accessibleNodes().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const auto nodes = canvas()->accessibleNodes();
        if (index < 0 || index >= int(nodes.size())) return nullptr;
        return faceOf(canvas(), nodes[std::size_t(index)]);
    }
    // Compares against faces that already exist and creates none: a node without a face cannot be
    // the child asked about.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto nodes = canvas()->accessibleNodes();
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (accessibleIds().contains(nodes[i]) &&
                QAccessible::accessibleInterface(accessibleIds().value(nodes[i])) == child)
                return int(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPointF point = canvas()->mapFromGlobal(QPoint(x, y));
        const auto nodes = canvas()->accessibleNodes();
        // The list has parents before their children, so walking it backwards finds the inner node
        // first.
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
            if ((*it)->canvasRect().contains(point)) return faceOf(canvas(), *it);
        return nullptr;
    }
};

// Qt offers class names from the object's own class up through its bases, so subclasses of Canvas
// are matched too. The string must equal the qualified class name; null lets Qt try further.
QAccessibleInterface* canvasFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("vireko::Canvas") && object && object->isWidgetType())
        return new CanvasAccessible(static_cast<Canvas*>(object));
    return nullptr;
}

// A hidden or invisible node ends the walk for its whole subtree, while a node that merely has no
// name is skipped and its children are still visited.
void collectAccessible(Node& node, std::vector<Node*>& out)
{
    if (node.isAccessibleHidden() || !node.isVisible()) return;
    if (!node.accessibleName().isEmpty()) out.push_back(&node);
    for (auto& child : node.children()) collectAccessible(*child, out);
}

// Carries the point down the tree, mapping it into each node's own coordinates. The clip cuts off
// the whole subtree, but the node's own shape is tested after its children, so a child reaching
// outside an unclipped parent can still be hit. Later children are tried before earlier ones. A
// node that refuses the pointer hides its descendants from it as well.
Node* hitTest(Node& node, const QPointF& point)
{
    if (!node.isVisible() || !node.acceptsPointer()) return nullptr;
    const QPointF local = node.toParent().inverted().map(point);
    if (!node.clip().isEmpty() && !node.clip().contains(local)) return nullptr;
    const auto& children = node.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (Node* hit = hitTest(**it, local)) return hit;
    return node.contains(local) ? &node : nullptr;
}

}  // namespace

Canvas::Canvas(Timeline& timeline, QWidget* parent)
    : QWidget(parent), driver_(timeline), root_(std::make_unique<Node>())
{
    // A static initialiser runs once per process, so several canvases do not install the factory
    // repeatedly.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(canvasFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    root_->attach(this);
    root_->setFrame(QRectF(QPointF(), size()));
    // update() merges requests, so several frame signals before the next paint cost one repaint.
    connect(&driver_, &FrameDriver::frame, this, qOverload<>(&QWidget::update));
}

// The tree is destroyed here while the other members still exist. Left to member order, hover_
// would be gone before root_, and a node calling forget from its destructor would touch a dead
// vector.
Canvas::~Canvas()
{
    grab_ = nullptr;
    hover_.clear();
    root_.reset();
}

void Canvas::forget(Node* node)
{
    if (grab_ == node) grab_ = nullptr;
    hover_.erase(std::remove(hover_.begin(), hover_.end(), node), hover_.end());
    auto& ids = accessibleIds();
    if (auto it = ids.find(node); it != ids.end()) {
        // The face is detached before it is deleted, so it holds no pointer to the node during its
        // own teardown.
        if (auto* face = static_cast<NodeAccessible*>(QAccessible::accessibleInterface(*it))) face->drop();
        QAccessible::deleteAccessibleInterface(*it);
        ids.erase(it);
    }
}

void Canvas::paintTree(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    root_->paintTree(painter);
}

QImage Canvas::render(double devicePixelRatio)
{
    const double dpr = devicePixelRatio > 0 ? devicePixelRatio : 1;
    // Rounded up so that a partly covered last pixel is kept: a width of 101 at ratio 1.5 gives
    // 152 pixels. The minimum of 1 keeps an empty widget from producing a null image.
    QImage image(std::max(1, int(std::ceil(width() * dpr))), std::max(1, int(std::ceil(height() * dpr))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintTree(painter);
    return image;
}

Node* Canvas::nodeAt(const QPointF& point) const
{
    return hitTest(*root_, point);
}

std::vector<Node*> Canvas::accessibleNodes() const
{
    std::vector<Node*> out;
    collectAccessible(*root_, out);
    return out;
}

PointerEvent Canvas::eventFor(Node* node, const QPointF& point, Qt::MouseButton button,
                              Qt::KeyboardModifiers modifiers) const
{
    PointerEvent e;
    e.position = node->mapFromCanvas(point);
    e.canvasPosition = point;
    e.button = button;
    e.modifiers = modifiers;
    e.time = driver_.now();
    return e;
}

// Compares the old and new chains and tells just the nodes that differ. Moving from one button to
// another in the same row sends false to the first and true to the second; the row, present in
// both chains, hears nothing. hover_ is replaced before the handlers run, so forget can edit it
// while the loops walk copies.
void Canvas::updateHover(const QPointF& point)
{
    std::vector<Node*> chain;
    for (Node* n = nodeAt(point); n; n = n->parent()) chain.push_back(n);
    const std::vector<Node*> old = hover_;
    hover_ = chain;
    for (Node* n : old)
        if (std::find(chain.begin(), chain.end(), n) == chain.end()) n->hoverChanged(false);
    // A handler may have removed nodes; only those still hovered hear of it.
    for (Node* n : chain)
        if (std::find(old.begin(), old.end(), n) == old.end() &&
            std::find(hover_.begin(), hover_.end(), n) != hover_.end())
            n->hoverChanged(true);
}

void Canvas::pointerPressed(const QPointF& point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (grab_) {
        Node* old = grab_;
        // Cleared before the call, so the handler already sees a canvas without a grab.
        grab_ = nullptr;
        old->cancelled();
    }
    updateHover(point);
    // Offers the press from the deepest node upwards until one takes it, in that node's own
    // coordinates.
    for (Node* n = nodeAt(point); n; n = n->parent()) {
        Node* target = n;
        if (target->pressed(eventFor(target, point, button, modifiers))) {
            // The handler may have removed the node; it takes the pointer only if it is still there.
            const auto chain = hover_;
            if (std::find(chain.begin(), chain.end(), target) != chain.end()) grab_ = target;
            return;
        }
        // A node missing from hover_ was removed by its handler, so its parent can no longer be
        // read.
        if (std::find(hover_.begin(), hover_.end(), n) == hover_.end()) return;
    }
}

void Canvas::pointerMoved(const QPointF& point)
{
    // While a node holds the pointer it gets the moves even outside its bounds, and hover stays
    // frozen.
    if (grab_) {
        grab_->moved(eventFor(grab_, point, Qt::NoButton, {}));
        return;
    }
    updateHover(point);
}

void Canvas::pointerReleased(const QPointF& point, Qt::MouseButton button)
{
    if (Node* target = grab_) {
        // The grab ends before the handler runs; hover is brought up to date afterwards, as it
        // stood still during the drag.
        grab_ = nullptr;
        target->released(eventFor(target, point, button, {}));
    }
    updateHover(point);
}

void Canvas::pointerLeft()
{
    // Leaving the widget during a drag changes nothing; the release will refresh the hover chain.
    if (grab_) return;
    const std::vector<Node*> old = hover_;
    hover_.clear();
    for (Node* n : old) n->hoverChanged(false);
}

bool Canvas::wheelAt(const QPointF& point, const QPointF& pixelDelta, const QPoint& angleDelta,
                     Qt::ScrollPhase phase)
{
    // Offers the wheel to each ancestor in turn. If none takes it, false makes wheelEvent ignore
    // the event, and Qt passes it on to the parent widget.
    for (Node* n = nodeAt(point); n; n = n->parent()) {
        WheelEvent e;
        e.position = n->mapFromCanvas(point);
        e.pixelDelta = pixelDelta;
        e.angleDelta = angleDelta;
        e.phase = phase;
        e.time = driver_.now();
        if (n->wheel(e)) return true;
    }
    return false;
}

void Canvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Source mode overwrites the old pixels with transparency; drawn in SourceOver, a transparent
    // fill would leave the last frame in place.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    paintTree(painter);
}

void Canvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    root_->setFrame(QRectF(QPointF(), size()));
}

void Canvas::mousePressEvent(QMouseEvent* event)
{
    pointerPressed(event->position(), event->button(), event->modifiers());
}

void Canvas::mouseMoveEvent(QMouseEvent* event)
{
    pointerMoved(event->position());
}

void Canvas::mouseReleaseEvent(QMouseEvent* event)
{
    pointerReleased(event->position(), event->button());
}

void Canvas::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    pointerLeft();
}

void Canvas::wheelEvent(QWheelEvent* event)
{
    if (wheelAt(event->position(), event->pixelDelta(), event->angleDelta(), event->phase()))
        event->accept();
    else
        event->ignore();
}

}  // namespace vireko
