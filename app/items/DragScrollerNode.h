// The scrolling container of a turn-stacks strip: scrolls along one axis when the pointer drags anywhere
// over it (the cards keep their own taps beside it) and when the shelf model hands it this display's
// wheel and touchpad inputs. DragScroll decides; this node shows each move with its animation, tells its
// owner the visible span, fades the content at an end beyond which more lies, and lifts the card under the
// pointer out of the shelf when a drag leaves the strip.
#pragma once

#include "app/items/StacksState.h"
#include "core/views/DragScroll.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <deque>
#include <memory>
#include <optional>

namespace vireko {

class Animated;

class DragScrollerNode : public Node {
public:
    // The item the drag-out carries is dragged at the strip's card size.
    DragScrollerNode(bool vertical, StacksActions actions, std::function<void(ClosedRange<double>)> onRange);
    ~DragScrollerNode() override;

    // The strip; its owner places the strip's children, this node moves it by the offset.
    Node& content() const { return *content_; }
    // The strip's natural length along the axis; the owner sets it in its layout.
    void setContentLength(double length);
    const DragScroll& state() const { return scroll_; }
    // The offset drawn now (a glide or settle in flight included).
    double shownOffset() const;

    // The pointer over the strip, in this node's coordinates; the canvas's mouse events feed them, and
    // tests call them.
    void dragPressed(QPointF at, double time);
    void dragMoved(QPointF at, double time);
    void dragReleased(QPointF at, double time);
    void dragCancelled();
    // One input of this display's wheel, routed through the shelf model.
    void input(const StripScroll::Input& input);

    void layout() override;
    void paintOver(QPainter& painter) override;
    QRectF directArea(const QRectF& inside) const override;
    bool wheel(const WheelEvent& event) override;
    void canvasChanged() override;

private:
    class Watcher;
    void apply(const DragScroll::Effects& effects);
    void show(const StripScroll::Move& move);
    void report(std::optional<ClosedRange<double>> range);
    double now() const;
    Size viewportSize() const;

    bool vertical_ = false;
    StacksActions actions_;
    std::function<void(ClosedRange<double>)> onRange_;
    DragScroll scroll_;
    Node* content_ = nullptr;
    std::unique_ptr<Animated> offset_;
    std::unique_ptr<Animated> ticker_;
    std::optional<ScrollSettle> settle_;
    double restingOffset_ = 0;
    bool appeared_ = false;
    double pendingLength_ = 0;
    std::optional<std::uint64_t> wheelToken_;
    std::unique_ptr<Watcher> watcher_;
    // The canvas whose mouse events the watcher sees.
    QPointer<QWidget> watched_;
    // The press being followed, and recent pointer places for the release velocity.
    std::optional<QPointF> pressAt_;
    bool dragging_ = false;
    std::optional<ShelfItem> startItem_;
    std::deque<std::pair<double, QPointF>> samples_;
};

}  // namespace vireko
