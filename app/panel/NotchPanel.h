// The window that carries the shelf on one display: frameless, override-redirect, always on top, never
// focused, translucent. Whether the pointer reaches it is its XShape input region (empty: the pointer
// passes through), written only when that decision changes and again after each geometry change. Without
// a compositor its bounding region is cut to the drawn area instead, so no black shows around it. What is
// written to X is in device pixels.
#pragma once

#include "app/canvas/Animated.h"
#include "app/canvas/Canvas.h"
#include "app/items/ResizeCursorArea.h"
#include "app/panel/PanelKeys.h"
#include "app/platform/XcbConnection.h"

#include <QRect>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWheelEvent;

namespace vireko {

class NotchPanel : public QWidget {
    Q_OBJECT
public:
    // `x` is our own X connection; without it (offscreen, Wayland) the panel keeps Qt's own input.
    NotchPanel(std::uint32_t display, Timeline& timeline, XcbConnection* x);
    ~NotchPanel() override;

    std::uint32_t display() const { return display_; }
    Canvas& canvas() { return *canvas_; }
    // The content's opacity for the panel's fades (painter opacity, the window stays opaque to X).
    Animated& fade() { return fade_; }

    // Shows the panel above every other window, without taking the focus.
    void orderFront();
    // Moves and sizes the window, only when the frame differs.
    void place(const QRect& frame);
    // Pointer pass-through: false lets every press and movement through to the windows beneath.
    void setTakesMouse(bool takes);
    bool takesMouse() const { return takesMouse_; }
    // Where the pointer reaches the panel while it does not take the mouse (window coordinates): the hot
    // zone and the open drawer, so that the panel itself hears the pointer arrive, move and leave where the
    // server reports no movement elsewhere. Empty: nowhere.
    void setHoverRegion(std::vector<QRect> rects);
    const std::vector<QRect>& hoverRegion() const { return hoverRegion_; }
    // Whether a point (Qt's global logical coordinates) is in the panel's input region.
    bool inputContains(const QPoint& global) const;
    // Key status: while allowed, the shelf's keys are grabbed for this panel.
    void setAllowsKey(bool allows);
    bool allowsKey() const { return allowsKey_; }
    void setCompareKey(int macKeyCode);
    // The drawn area, in the window's logical pixels, for the bounding region where no compositor runs.
    void setDrawnArea(const std::optional<QRect>& area);
    // Whether a compositor blends our transparent pixels now: with one the window keeps its plain shape,
    // without one its bounding region is cut to the drawn area.
    void setCompositor(bool running);
    bool compositor() const { return compositor_; }

    xcb_window_t xWindow() const;
    const PanelKeys* keys() const { return keys_.get(); }
    // The resize area of the content sets the left-right cursor through it.
    ResizeCursorTracker& cursors() { return cursors_; }

    std::function<void(ShelfKey)> onKey;
    // A left press, after onAnyPress; both run before the content sees the press.
    std::function<void()> onPress;
    std::function<void()> onAnyPress;
    std::function<void()> onPointer;
    // The server moved the pointer over the panel (true) or it left the panel (false); before onPointer.
    std::function<void(bool over)> onOver;
    // A wheel or touchpad event over the content; true when it was taken, else the content scrolls.
    std::function<bool(const QWheelEvent&)> onWheel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void writeInputShape();
    void writeBoundingShape();

    std::uint32_t display_;
    XcbConnection* x_;
    Canvas* canvas_;
    Animated fade_;
    bool takesMouse_ = false;
    bool allowsKey_ = false;
    bool compositor_ = true;
    // A bounding region of ours is on the window (not the plain rectangle).
    bool shaped_ = false;
    std::unique_ptr<PanelKeys> keys_;
    int compareKey_ = 9;
    std::optional<QRect> drawnArea_;
    std::vector<QRect> hoverRegion_;
    ResizeCursorTracker cursors_;
};

}  // namespace vireko
