// The shelf panel window and its routing of presses, keys and the pointer.
#include "app/panel/NotchPanel.h"

#include "app/platform/WindowShape.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWheelEvent>

namespace vireko {

// The canvas is a child that fills the panel, and its frame driver also runs the fade. The X
// connection is kept only on the xcb platform; elsewhere xWindow() is none and both shape writers
// return without doing anything.
NotchPanel::NotchPanel(std::uint32_t display, Timeline& timeline, XcbConnection* x)
    : QWidget(nullptr,
              Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint |
                  Qt::WindowDoesNotAcceptFocus | Qt::Tool),
      display_(display),
      x_(QGuiApplication::platformName() == QLatin1String("xcb") ? x : nullptr),
      canvas_(new Canvas(timeline, this)),
      fade_(canvas_->driver(), 1)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    canvas_->setMouseTracking(true);
    // Pointer events land on the canvas, which covers the panel, so the panel filters them there
    // and sees them before the canvas does.
    canvas_->installEventFilter(this);
    connect(&canvas_->driver(), &FrameDriver::frame, this, [this] { canvas_->root().setOpacity(fade_.value()); });
    if (x_) compositor_ = WindowShape::compositorRunning(*x_);
}

NotchPanel::~NotchPanel()
{
    // The content's resize area forgets itself in the tracker, which must still be there.
    canvas_->root().removeChildren();
}

xcb_window_t NotchPanel::xWindow() const
{
    // winId() would create the native window if there is none yet, so the created state is tested
    // first. Callers take XCB_NONE as nothing to write to.
    return x_ && testAttribute(Qt::WA_WState_Created) ? xcb_window_t(winId()) : XCB_NONE;
}

void NotchPanel::orderFront()
{
    show();
    if (x_) raise();
}

void NotchPanel::place(const QRect& frame)
{
    if (geometry() == frame) return;
    setGeometry(frame);
    canvas_->setGeometry(rect());
}

void NotchPanel::setTakesMouse(bool takes)
{
    // Pointer steps lead here again and again; the comparison keeps unchanged decisions from
    // reaching the X server.
    if (takes == takesMouse_) return;
    takesMouse_ = takes;
    writeInputShape();
}

void NotchPanel::setHoverRegion(std::vector<QRect> rects)
{
    if (rects == hoverRegion_) return;
    hoverRegion_ = std::move(rects);
    // While the whole panel takes the mouse the region is only stored, and setTakesMouse(false)
    // writes it later.
    if (!takesMouse_) writeInputShape();
}

bool NotchPanel::inputContains(const QPoint& global) const
{
    // Answers from the stored decision and not from the server: the whole window while it takes
    // the mouse, otherwise the hover region only.
    const QPoint local = global - geometry().topLeft();
    if (takesMouse_) return rect().contains(local);
    for (const QRect& r : hoverRegion_)
        if (r.contains(local)) return true;
    return false;
}

void NotchPanel::setAllowsKey(bool allows)
{
    if (allows == allowsKey_) return;
    allowsKey_ = allows;
    // The key handling is made at the first permission, with the compare key stored until then,
    // and is only switched on and off afterwards. Without an X connection just the flag changes.
    if (allows && !keys_ && x_) {
        keys_ = std::make_unique<PanelKeys>(*x_);
        keys_->setCompareKey(compareKey_);
        keys_->onKey = [this](ShelfKey key) {
            if (onKey) onKey(key);
        };
    }
    if (keys_) keys_->setActive(allows);
}

void NotchPanel::setCompareKey(int macKeyCode)
{
    compareKey_ = macKeyCode;
    if (keys_) keys_->setCompareKey(macKeyCode);
}

void NotchPanel::setDrawnArea(const std::optional<QRect>& area)
{
    if (area == drawnArea_) return;
    // Stored even while a compositor runs, when no cut is made, so that setCompositor(false) has
    // an area to cut to.
    drawnArea_ = area;
    writeBoundingShape();
}

void NotchPanel::setCompositor(bool running)
{
    if (running == compositor_) return;
    compositor_ = running;
    writeBoundingShape();
    canvas_->update();
}

void NotchPanel::writeInputShape()
{
    const xcb_window_t w = xWindow();
    if (!w) return;
    const double ratio = devicePixelRatio();
    if (takesMouse_) return WindowShape::setInput(*x_, w, WindowShape::devicePixels(rect(), ratio));
    std::vector<QRect> pixels;
    for (const QRect& r : hoverRegion_) pixels.push_back(WindowShape::devicePixels(r, ratio));
    WindowShape::setInput(*x_, w, pixels);
}

void NotchPanel::writeBoundingShape()
{
    const xcb_window_t w = xWindow();
    if (!w) return;
    if (compositor_) {
        // The compositor blends the transparent pixels: the whole window may show.
        if (shaped_) WindowShape::setBounding(*x_, w, std::nullopt);
        shaped_ = false;
        return;
    }
    // With no drawn area set yet this is an empty rectangle, so without a compositor nothing of
    // the window shows.
    const QRect area = WindowShape::devicePixels(drawnArea_.value_or(QRect()), devicePixelRatio());
    WindowShape::setBounding(*x_, w, std::vector<QRect>{area});
    shaped_ = true;
}

void NotchPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    canvas_->setGeometry(rect());
    // A panel that takes the mouse has its whole rectangle as input region, so a new size needs a
    // new region even though the decision is the same.
    writeInputShape();
}

void NotchPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Before the native window exists the setters only store their values; they reach the server
    // here.
    writeInputShape();
    writeBoundingShape();
}

bool NotchPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != canvas_) return QWidget::eventFilter(watched, event);
    using Cursor = ResizeCursorTracker::Event;
    // Null for events that are not mouse events. `left` is true only with a mouse event, and the
    // press, release and move cases get one by their type.
    const auto* mouse = dynamic_cast<const QMouseEvent*>(event);
    const bool left = mouse && mouse->button() == Qt::LeftButton;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (onAnyPress) onAnyPress();
            if (left && onPress) onPress();
            if (left) cursors_.pointerEvent(Cursor::press, mouse->position(), canvas_);
            break;
        case QEvent::MouseButtonRelease:
            if (left) cursors_.pointerEvent(Cursor::release, mouse->position(), canvas_);
            break;
        case QEvent::MouseMove:
            cursors_.pointerEvent(Cursor::move, mouse->position(), canvas_);
            // Only the server's own motion says the pointer is here: Qt makes up crossings and moves of
            // its own where its idea of the cursor, stale under XWayland, meets a widget.
            if (onOver && event->spontaneous()) onOver(true);
            if (onPointer) onPointer();
            break;
        case QEvent::Enter:
        case QEvent::Leave:
            // The position is read from the cursor, as a leave event carries none.
            cursors_.pointerEvent(Cursor::move, canvas_->mapFromGlobal(QCursor::pos()), canvas_);
            // An enter is not reported as over, since only the server's own moves prove that. A
            // leave is reported before onPointer, so the step it starts already finds the pointer
            // away.
            if (event->type() == QEvent::Leave && onOver) onOver(false);
            if (onPointer) onPointer();
            break;
        case QEvent::Wheel:
            // Taken by the shelf: the content does not scroll it again.
            if (onWheel && onWheel(*static_cast<QWheelEvent*>(event))) return true;
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace vireko
