// Reading the EWMH window list into the active-display tracker on root property changes and left presses.
#include "app/panel/ActiveDisplayWatcher.h"

#include "app/platform/Ewmh.h"
#include "app/platform/RootEvents.h"
#include "app/platform/ScreenIds.h"
#include "core/display/WindowList.h"

#include <QGuiApplication>
#include <QScreen>

namespace vireko {

namespace {

// An empty list becomes nullopt, which keeps a property that is not set apart from one whose value
// is 0.
std::optional<std::uint32_t> first(const std::vector<uint32_t>& values)
{
    return values.empty() ? std::nullopt : std::optional(values.front());
}

// The name in an X reply is not null-terminated, so its length is passed along. A failed request
// gives an empty name.
QByteArray atomName(XcbConnection& x, xcb_atom_t atom)
{
    auto reply = x.reply(xcb_get_atom_name_reply, xcb_get_atom_name(x.raw(), atom));
    if (!reply) return {};
    return QByteArray(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

// Gathers what WindowList needs to know about one window. The window may close between being
// listed and being asked about, so a failed reply leaves its field unset.
WindowList::Facts facts(XcbConnection& x, Ewmh& ewmh, xcb_window_t w)
{
    WindowList::Facts f;
    if (const auto pid = first(ewmh.cardinals(w, "_NET_WM_PID", XCB_ATOM_CARDINAL))) f.pid = std::int32_t(*pid);
    for (uint32_t type : ewmh.cardinals(w, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM))
        f.types.push_back(atomName(x, type));
    f.desktop = first(ewmh.cardinals(w, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL));
    const xcb_atom_t hidden = x.atom("_NET_WM_STATE_HIDDEN");
    for (uint32_t state : ewmh.cardinals(w, "_NET_WM_STATE", XCB_ATOM_ATOM)) f.hidden = f.hidden || state == hidden;
    f.opacity = first(ewmh.cardinals(w, "_NET_WM_WINDOW_OPACITY", XCB_ATOM_CARDINAL));
    auto geometry = x.reply(xcb_get_geometry_reply, xcb_get_geometry(x.raw(), w));
    // The geometry reply places a window relative to its parent, which under a reparenting window
    // manager is the frame. Translating the window's own origin to the root gives its place on the
    // whole screen, so the size comes from one reply and the position from the other.
    auto place = x.reply(xcb_translate_coordinates_reply, xcb_translate_coordinates(x.raw(), w, x.root(), 0, 0));
    if (geometry && place) f.client = Rect(place->dst_x, place->dst_y, geometry->width, geometry->height);
    const auto extents = ewmh.cardinals(w, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    // The four values are left, right, top and bottom; a list of any other length is ignored.
    if (extents.size() == 4) f.frame = std::array<std::uint32_t, 4>{extents[0], extents[1], extents[2], extents[3]};
    return f;
}

ActiveDisplay::Displays screenDisplays(XcbConnection* x)
{
    ActiveDisplay::Displays displays;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        const double r = screen->devicePixelRatio();
        // Qt's sizes are multiplied by the device pixel ratio, so a width of 1280 at ratio 1.5
        // becomes 1920.
        displays[ScreenIds::displayNumber(*screen, x)] =
            Rect(g.x() * r, g.y() * r, g.width() * r, g.height() * r);
    }
    return displays;
}

}  // namespace

ActiveDisplayWatcher::ActiveDisplayWatcher(XcbConnection* x, DisplaySource displays)
    : x_(x), displays_(std::move(displays))
{
    // Captures the connection and not this, so the source does not depend on the watcher's
    // address.
    if (!displays_) displays_ = [x] { return screenDisplays(x); };
}

ActiveDisplayWatcher::~ActiveDisplayWatcher() = default;

// May be called again whenever the setting or the displays change. It starts, keeps or ends the
// watching, and with fewer than two displays there is nothing to choose between. A null connection
// is ruled out before the displays are asked for.
void ActiveDisplayWatcher::start(bool activeDisplayOnly)
{
    const bool wanted = x_ && activeDisplayOnly && displays_().size() >= 2;
    // The subscriptions stay as they are; only the scene is read again.
    if (wanted && watching()) {
        evaluate();
        return;
    }
    if (!wanted) {
        properties_.reset();
        presses_.reset();
        return;
    }
    // X sends property notifications only to clients that selected them on the window, so this
    // comes before the subscription.
    RootEvents::add(*x_, XCB_EVENT_MASK_PROPERTY_CHANGE);
    const xcb_atom_t watched[] = {x_->atom("_NET_ACTIVE_WINDOW"), x_->atom("_NET_CLIENT_LIST_STACKING"),
                                  x_->atom("_NET_CURRENT_DESKTOP")};
    properties_ = x_->subscribe(
        XCB_PROPERTY_NOTIFY,
        [this, watched](const xcb_generic_event_t& e) {
            const xcb_atom_t atom = reinterpret_cast<const xcb_property_notify_event_t&>(e).atom;
            // Other root properties are passed over, since each evaluation asks the server about
            // every listed window.
            if (std::ranges::find(watched, atom) != std::end(watched)) evaluate();
        },
        x_->root());
    // A left press on a display's bare desktop pins the shelf to that display.
    presses_ = std::make_unique<RawPointerMonitor>(*x_);
    presses_->onPress = [this](int button) {
        if (button == 1) pressed(presses_->position().root);
    };
    evaluate();
}

// Reads one snapshot through requests to the X server. The connection must not be null; both
// callers check that first.
ActiveDisplayWatcher::Scene ActiveDisplayWatcher::scene() const
{
    Scene scene;
    Ewmh ewmh(*x_);
    std::vector<WindowList::Facts> stack;
    for (uint32_t w : ewmh.cardinals(x_->root(), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW))
        stack.push_back(facts(*x_, ewmh, w));
    const auto desktop = first(ewmh.cardinals(x_->root(), "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL));
    scene.windows = WindowList::windows(stack, desktop);
    // The desktop is in front while no window is active (a press on the bare root leaves none); a desktop
    // that no program draws counts as process 0, which is never another application's.
    scene.desktopOwner = WindowList::desktopOwner(stack).value_or(0);
    // With an active window, front is its process, or stays at its default if the window names
    // none. With no active window, the desktop's owner stands in front.
    if (const auto window = ewmh.activeWindow(); window && *window != XCB_NONE) {
        if (const auto pid = ewmh.windowPid(*window)) scene.front = std::int32_t(*pid);
    } else {
        scene.front = scene.desktopOwner;
    }
    // Display bounds in root pixels, as the window list has them.
    scene.displays = displays_();
    return scene;
}

void ActiveDisplayWatcher::evaluate()
{
    if (!x_) return;
    // The tracker is updated even when nobody listens, so active() stays current; onChange is
    // called only if the update reports a change.
    const Scene now = scene();
    if (tracker_.update(now.windows, now.front, now.desktopOwner, now.displays) && onChange)
        onChange(tracker_.active());
}

void ActiveDisplayWatcher::pressed(QPoint root)
{
    if (!x_) return;
    const Scene now = scene();
    // The press and the window rectangles are both in root coordinates, so they can be compared
    // directly. The click goes to the tracker first, and evaluate() then reads a new scene and
    // announces any change.
    tracker_.click(ActiveDisplay::hit(Point{double(root.x()), double(root.y())}, now.windows, now.displays),
                   now.front, now.desktopOwner);
    evaluate();
}

}  // namespace vireko
