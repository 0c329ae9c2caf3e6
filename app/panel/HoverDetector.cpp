// Pointer steps into hover machine decisions, its deadline timer, click-outside and key status.
#include "app/panel/HoverDetector.h"

#include "app/platform/Ewmh.h"
#include "app/platform/OwnWindows.h"
#include "app/platform/RootEvents.h"
#include "app/platform/ScreenSpace.h"
#include "app/shelf/QtShelfPorts.h"
#include "core/display/ShelfKeyRule.h"
#include "core/model/DesktopSession.h"
#include "core/motion/Motion.h"
#include "core/settings/AppSettings.h"
#include "core/shelf/ShelfModel.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <cmath>
#include <unistd.h>

namespace vireko {

namespace {

// Whether the point (y-up) is over a popup menu of ours: choosing from a tile's menu that reaches past the
// drawer is no leaving of the drawer.
bool overOwnPopup(const Point& p)
{
    // Only the active popup counts, and only while it is visible. Its frame is in Qt's logical
    // coordinates, so the y-up point is converted before the test.
    const QWidget* popup = QApplication::activePopupWidget();
    return popup && popup->isVisible() && QRectF(popup->frameGeometry()).contains(ScreenSpace::pointToQt(p));
}

}  // namespace

// The machine decides and this class only feeds it and carries out its answers. Nothing is
// connected to the pointer or the panels until start().
HoverDetector::HoverDetector(PanelController& panels, AppSettings& settings, XcbConnection* x)
    : panels_(panels), settings_(settings), x_(x), machine_(Motion::hoverGrace)
{
    // One shot for each deadline: syncDeadlineTimer() arms the timer again when the machine names
    // another one. Qt's default coarse timer may be off by some percent, which the precise type
    // avoids.
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Forgotten before the tick, because the timer is spent. If the machine still names the
        // same deadline afterwards, syncDeadlineTimer() sees a difference and arms again instead
        // of taking the timer for running.
        timerDeadline_.reset();
        tick();
    });
}

HoverDetector::~HoverDetector()
{
    panels_.onPointer = nullptr;
    panels_.onClosedBySync = nullptr;
}

double HoverDetector::now() const
{
    // Ticks and deadlines must come from the same clock, since syncDeadlineTimer() subtracts one
    // from the other.
    return clock ? clock() : MonotonicClock().now();
}

void HoverDetector::start()
{
    // A second call keeps the monitor and the subscription; only the hooks at the end are set
    // again.
    if (x_ && !monitor_) {
        monitor_ = std::make_unique<RawPointerMonitor>(*x_);
        monitor_->onStep = [this] { tick(); };
        monitor_->onPress = [this](int button) { pressedOutside(button); };
        // A pointer source that was set before start() is kept.
        if (!panels_.pointer) {
            RawPointerMonitor* monitor = monitor_.get();
            panels_.pointer = [monitor] {
                const RawPointerMonitor::Position p = monitor->position();
                const QScreen* primary = QGuiApplication::primaryScreen();
                const double ratio = primary ? primary->devicePixelRatio() : 1.0;
                // No child window under the pointer becomes overNoWindow, by which
                // PanelController::pointerOver() tells a pointer that went nowhere from one that
                // moved on to another X window.
                return PanelController::PointerState{ScreenSpace::pixelFromQt(p.root, ratio), p.buttonDown,
                                                     p.child == XCB_NONE};
            };
        }
        // The server sends property changes of the root only to a client that selected them, so
        // without this mask the subscription below would stay silent.
        RootEvents::add(*x_, XCB_EVENT_MASK_PROPERTY_CHANGE);
        {
            // Seeds the last foreign application. Otherwise the first announcement of the one
            // already in front would look like a change in activated().
            Ewmh ewmh(*x_);
            const auto window = ewmh.activeWindow();
            if (window && *window != XCB_NONE)
                if (const auto pid = ewmh.windowPid(*window); pid && *pid != quint32(::getpid()))
                    activePid_ = pid;
        }
        const xcb_atom_t active = x_->atom("_NET_ACTIVE_WINDOW");
        activeWindow_ = x_->subscribe(
            XCB_PROPERTY_NOTIFY,
            [this, active](const xcb_generic_event_t& e) {
                if (reinterpret_cast<const xcb_property_notify_event_t&>(e).atom != active) return;
                Ewmh ewmh(*x_);
                const auto window = ewmh.activeWindow();
                activated(window && *window != XCB_NONE ? ewmh.windowPid(*window) : std::nullopt);
            },
            x_->root());
    }
    // Without root raw motion, or on a Wayland session where it stays silent while the pointer is over
    // other programs' windows, the panels hear the pointer over their hot zones and open drawers themselves.
    panels_.setPanelHover(!monitor_ || !monitor_->active() || waylandSession);
    // The hooks live in the controller, not here, so they hold a guarded pointer that turns null
    // when this object is destroyed.
    QPointer<HoverDetector> self(this);
    panels_.onPointer = [self] {
        if (self) self->tick();
    };
    // The controller has already closed the drawer in the model when it calls this, so only the
    // machine, the pending opening, the click watch and the timer are brought to the same state.
    panels_.onClosedBySync = [self] {
        if (!self) return;
        self->machine_.reset();
        self->pendingOpen_.reset();
        self->clickWatch_ = false;
        self->syncDeadlineTimer();
        self->updateKeyPanel(std::nullopt);
    };
}

void HoverDetector::activated(std::optional<quint32> pid)
{
    // A window without a pid, or one of ours, does not count as another application; neither does the same
    // application announced again or another window of it.
    if (!pid || *pid == quint32(::getpid())) return;
    // The pid is stored before the shelf's state is looked at, so a switch made while the shelf is
    // closed counts as seen. With 100 active, then 200 while closed, another 200 while open
    // changes nothing.
    const bool changed = activePid_ != pid;
    activePid_ = pid;
    if (!changed) return;
    // A drag into another program may well activate it, and the shelf must survive that until the
    // drag ends.
    if (!machine_.openTarget() || (panels_.dragOutActive && panels_.dragOutActive())) return;
    machine_.reset();
    pendingOpen_.reset();
    panels_.setOpen(std::nullopt);
    clickWatch_ = false;
    syncDeadlineTimer();
    updateKeyPanel(std::nullopt);
}

// Button numbers are X's: 1 is left and 3 is right, while the wheel arrives as presses of higher
// numbers and so does not close the shelf.
void HoverDetector::pressedOutside(int button)
{
    // Left and right presses only, and only while the shelf is open.
    if (!clickWatch_ || (button != 1 && button != 3)) return;
    if (panels_.dragOutActive && panels_.dragOutActive()) return;
    // A press on one of our panels that takes the pointer is a press inside, and so is a press on any
    // other window of ours (a menu, a tip, a toast, the preview, the compare viewer).
    if (monitor_ && x_) {
        // The panels bypass the window manager and are not put into a frame window, so their own
        // ids can be compared with the child directly.
        const xcb_window_t under = monitor_->position().child;
        bool panel = false;
        for (const auto& [id, p] : panels_.panels())
            if (under != XCB_NONE && p->xWindow() == under) {
                if (p->takesMouse()) return;
                panel = true;
            }
        // A panel that does not take the mouse is one of our windows as well. The flag keeps a
        // press on it from counting as inside here, so it goes on to close the shelf.
        if (!panel && OwnWindows::contains(*x_, under)) return;
    }
    apply(machine_.clickOutside(), std::nullopt);
}

// One pointer step. It is also called when the pointer rests, by the deadline timer and after a
// style change, so it works from the present position and time and not from a movement.
void HoverDetector::tick()
{
    ShelfModel& model = panels_.model();
    const PanelController::PointerState state = panels_.currentPointer();
    const Point p = state.location;
    // A pointer that went where the server cannot follow is over nothing of ours.
    const bool here = !state.away;
    const auto hit = here ? panels_.hotDisplay(p) : std::nullopt;
    std::optional<Display> peek;
    // Peek cards matter only while no drawer is open. A card that was pressed stays the peek while
    // the button is held, even when the pointer slides off it.
    if (!model.openScreen()) {
        if (here) peek = panels_.peekDisplay(p);
        if (!peek) peek = panels_.pressedPeekDisplay();
    }
    // Called even when the peek is unchanged, because it also runs updateMouseTransparency(),
    // which depends on the pointer's position and buttons.
    panels_.setCardMouse(peek);
    model.setToastHovered(here && panels_.messageHovered(p));
    const double t = now();
    const auto closing = machine_.closing(t);
    const bool inside =
        here && (panels_.pointerInsideOpen(p, closing) || (machine_.openTarget() && overOwnPopup(p)));
    panels_.tips().pointerMoved(ScreenSpace::pointToQt(p), inside && model.openScreen().has_value());
    model.pointerMoved(p);
    if (model.peekHovered() != peek) model.setPeekHovered(peek);
    // The drawer's content is prepared while the pointer still dwells, before the machine has
    // decided to open.
    if (hit)
        model.warmDrawer(hit->display);
    else if (peek)
        model.warmDrawer(*peek);
    // A drag-out or an open menu freezes the machine, while the hover state above has still
    // followed the pointer.
    if ((panels_.dragOutActive && panels_.dragOutActive()) || model.isMenuOpen()) return;
    // With hovering off, a hot zone must not open a closed shelf. A shelf already opened by the
    // hot key or a click still gets its pointer steps.
    if (!settings_.hoverActive() && !machine_.openTarget() && hit) return;
    double closeDuration = 0;
    if (settings_.hoverActive() && machine_.openTarget()) {
        const auto found = model.layouts().find(*machine_.openTarget());
        closeDuration = Motion::closeDuration(found == model.layouts().end() ? std::nullopt
                                                                              : std::optional(found->second.style()));
    }
    const auto action = machine_.pointer(t, hit ? std::optional(hit->display) : std::nullopt, hit ? hit->dwell : 0,
                                         inside, closeDuration);
    apply(action, Pointer{hit ? std::optional(hit->display) : std::nullopt, inside});
}

// Carries out one decision. The timer and the key panel are synced even when nothing opens or
// closes, since the machine may have changed its deadline or phase all the same.
void HoverDetector::apply(const HoverMachine::Action& action, const std::optional<Pointer>& pointer)
{
    ShelfModel& model = panels_.model();
    if (const auto open = action.openOn()) {
        const Display d = *open;
        pendingOpen_.reset();
        // A style change under way is finished first, so that the content is warmed for the style
        // it will open in.
        panels_.settleStyleChange();
        if (!model.isDrawerOpen(d)) {
            // Build the drawer's content first; it opens one frame later unless overtaken.
            model.warmDrawer(d);
            pendingOpen_ = d;
            QPointer<HoverDetector> self(this);
            // This shot cannot be cancelled, so it checks that it is still wanted. If display 1 is
            // pending and display 2 is asked for within the frame, pendingOpen_ is 2 and the shot
            // for 1 does nothing.
            QTimer::singleShot(int(std::lround(Motion::frame * 1000)), this, [self, d] {
                if (!self || self->pendingOpen_ != d) return;
                self->pendingOpen_.reset();
                self->panels_.setOpen(d);
            });
        } else {
            panels_.setOpen(d);
        }
        clickWatch_ = true;
    } else if (action.isClose()) {
        pendingOpen_.reset();
        panels_.setOpen(std::nullopt);
        clickWatch_ = false;
    }
    syncDeadlineTimer();
    updateKeyPanel(pointer);
}

void HoverDetector::syncDeadlineTimer()
{
    const std::optional<double> d = machine_.deadline();
    // Pointer steps come often and mostly leave the deadline as it was; the running timer is then
    // left alone.
    if (d == timerDeadline_) return;
    timer_.stop();
    timerDeadline_ = d;
    if (!d) return;
    // Aims a millisecond past the deadline and rounds up, so that the tick finds it reached:
    // 0.2504 s left gives 252 ms, and a deadline already past gives 1 ms.
    const double interval = std::max(0.0, *d - now()) + 0.001;
    timer_.start(int(std::ceil(interval * 1000)));
}

void HoverDetector::updateKeyPanel(const std::optional<Pointer>& given)
{
    Pointer pointer;
    if (given) {
        pointer = *given;
    } else {
        // Without a given pointer the answer is worked out afresh. Unlike in tick(), a drawer that
        // is still closing does not count here.
        const PanelController::PointerState state = panels_.currentPointer();
        const auto hot = state.away ? std::nullopt : panels_.hotDisplay(state.location);
        pointer = {hot ? std::optional(hot->display) : std::nullopt,
                   !state.away && panels_.pointerInsideOpen(state.location, std::nullopt)};
    }
    const auto target = machine_.openTarget();
    // The hot zone of the open display counts as inside, so the panel can keep the keys while the
    // pointer rests there.
    const bool pointerInside = target && (pointer.insideOpen || pointer.hot == target);
    const bool preview = previewShowing && previewShowing();
    panels_.setKeyPanel(ShelfKeyRule::panelMayBeKey(machine_.phase(), pointerInside, preview) ? target
                                                                                            : std::nullopt);
}

void HoverDetector::hotkeyPressed()
{
    // Without a shown display and with the pointer on no known screen there is no target, and the
    // press does nothing.
    const auto target = panels_.hotkeyTarget(panels_.currentPointer().location);
    if (!target) return;
    apply(machine_.hotkey(*target), std::nullopt);
}

void HoverDetector::peekTapped(Display display)
{
    apply(machine_.click(display), std::nullopt);
    panels_.model().selectFirstArrival();
}

// Closes at once without asking the machine, and drops an opening that waits for its frame.
void HoverDetector::suspend()
{
    machine_.reset();
    pendingOpen_.reset();
    panels_.setOpen(std::nullopt);
    clickWatch_ = false;
    syncDeadlineTimer();
    updateKeyPanel(std::nullopt);
}

void HoverDetector::displaysChanged()
{
    if (machine_.openTarget()) suspend();
}

}  // namespace vireko
