// One widget per panel that paints a tree of nodes and routes the pointer and wheel to them; its nodes are
// its accessible children. Everything inside a panel is a node, so growing content is scaled, clipped and
// faded as painter state.
#pragma once

#include "app/canvas/FrameDriver.h"
#include "app/canvas/Node.h"

#include <QWidget>
#include <memory>
#include <vector>

namespace vireko {

class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(Timeline& timeline, QWidget* parent = nullptr);
    ~Canvas() override;

    // The root node always covers the whole widget.
    Node& root() { return *root_; }
    FrameDriver& driver() { return driver_; }
    Timeline& timeline() { return driver_.timeline(); }

    // Paints the tree into an image of the widget's size at a device pixel ratio, as a frame on screen would
    // look (transparent where nothing is drawn).
    QImage render(double devicePixelRatio = 1);
    void paintTree(QPainter& painter);

    // The deepest node under a canvas point that takes the pointer.
    Node* nodeAt(const QPointF& point) const;
    // The nodes with an accessible name, in tree order, without the hidden subtrees.
    std::vector<Node*> accessibleNodes() const;

    // Input as the widget receives it, also callable directly (tests, the panel's own event routing).
    void pointerPressed(const QPointF& point, Qt::MouseButton button = Qt::LeftButton,
                        Qt::KeyboardModifiers modifiers = {});
    void pointerMoved(const QPointF& point);
    void pointerReleased(const QPointF& point, Qt::MouseButton button = Qt::LeftButton);
    void pointerLeft();
    bool wheelAt(const QPointF& point, const QPointF& pixelDelta, const QPoint& angleDelta,
                 Qt::ScrollPhase phase = Qt::NoScrollPhase);

    Node* hovered() const { return hover_.empty() ? nullptr : hover_.front(); }
    Node* grabber() const { return grab_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    friend class Node;
    void forget(Node* node);
    void updateHover(const QPointF& point);
    PointerEvent eventFor(Node* node, const QPointF& point, Qt::MouseButton button,
                          Qt::KeyboardModifiers modifiers) const;

    FrameDriver driver_;
    std::unique_ptr<Node> root_;
    // The hovered node first, then its ancestors.
    std::vector<Node*> hover_;
    Node* grab_ = nullptr;
};

}  // namespace vireko
