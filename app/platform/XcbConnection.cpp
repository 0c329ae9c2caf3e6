// Our xcb connection: opening, the event dispatcher, atoms, round trips and the XKB set-up.
#include "app/platform/XcbConnection.h"

#include "core/model/Log.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <vector>

// Moves events from the socket through one queue, pending_, to the handlers in entries_. The
// socket notifier starts this through readSocket(), but waiting for a reply, checking a request or
// flushing can also make xcb read events, so those calls end in drain() too. Only the outermost
// drain() dispatches; nested ones just add to the queue, which keeps events in order.
// Subscriptions hold a weak reference to alive_, which tells them whether the connection can still
// be reached.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace vireko {

XcbConnection::Subscription& XcbConnection::Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        reset();
        connection_ = other.connection_;
        alive_ = std::move(other.alive_);
        id_ = other.id_;
        // The source becomes inactive, so its destructor does not end the subscription that has
        // just moved here.
        other.connection_ = nullptr;
    }
    return *this;
}

void XcbConnection::Subscription::reset()
{
    // Once alive_ has expired, connection_ points to a destroyed object and must not be followed.
    if (connection_ && !alive_.expired()) connection_->unsubscribe(id_);
    connection_ = nullptr;
    alive_.reset();
}

std::unique_ptr<XcbConnection> XcbConnection::open(const QByteArray& display)
{
    int screen = 0;
    xcb_connection_t* c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screen);
    // xcb_connect() returns an object even when it fails, and that object still has to be
    // released.
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return nullptr;
    }
    std::unique_ptr<XcbConnection> connection(new XcbConnection(c, screen));
    // The wrapper owns the connection by now, so its destructor disconnects when the screen number
    // matches no root.
    if (!connection->screen_) return nullptr;
    return connection;
}

XcbConnection* XcbConnection::application()
{
    // The pointer clears itself when the application object deletes the connection, so a later
    // call opens a new one.
    static QPointer<XcbConnection> shared;
    if (shared) return shared.data();
    auto made = open();
    if (!made) return nullptr;
    shared = made.release();
    // The application object owns it, so it goes before the event loop's machinery does.
    shared->setParent(QCoreApplication::instance());
    return shared.data();
}

XcbConnection::XcbConnection(xcb_connection_t* connection, int screenNumber)
    : connection_(connection), screenNumber_(screenNumber)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; it.rem > 0; xcb_screen_next(&it), ++i) {
        if (i == screenNumber_) {
            screen_ = it.data;
            break;
        }
    }
    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(connection_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &XcbConnection::readSocket);
}

XcbConnection::~XcbConnection()
{
    // Children (the keyboard map, modules parented here) end their subscriptions while all is still up.
    const QObjectList children = this->children();
    // The loop runs over a copy because each deletion changes children(). The notifier is among
    // them and so goes before its socket is closed.
    for (QObject* child : children)
        delete child;
    // From here on, subscriptions held elsewhere find the connection gone and do nothing.
    alive_.reset();
    pending_.clear();
    xcb_disconnect(connection_);
}

xcb_atom_t XcbConnection::atom(const QByteArray& name)
{
    const auto found = atoms_.constFind(name);
    if (found != atoms_.constEnd()) return *found;
    const auto cookie = xcb_intern_atom(connection_, 0, uint16_t(name.size()), name.constData());
    const auto r = reply(xcb_intern_atom_reply, cookie);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    // A failure is not cached, so the next call asks again.
    if (atom != XCB_ATOM_NONE) atoms_.insert(name, atom);
    return atom;
}

XcbConnection::Subscription XcbConnection::subscribe(uint8_t type, Handler handler, xcb_window_t window)
{
    // Ids are not reused, so dispatch() cannot take a new subscription for one that has just
    // ended.
    const int id = nextId_++;
    Entry entry;
    entry.type = type;
    entry.window = window;
    entry.handler = std::make_shared<Handler>(std::move(handler));
    entries_.emplace(id, std::move(entry));
    return Subscription(this, id);
}

XcbConnection::Subscription XcbConnection::subscribeGeneric(uint8_t extension, uint16_t eventType,
                                                            Handler handler)
{
    const int id = nextId_++;
    Entry entry;
    entry.type = XCB_GE_GENERIC;
    entry.generic = true;
    entry.extension = extension;
    entry.eventType = eventType;
    entry.handler = std::make_shared<Handler>(std::move(handler));
    entries_.emplace(id, std::move(entry));
    return Subscription(this, id);
}

void XcbConnection::unsubscribe(int id)
{
    entries_.erase(id);
}

XcbPtr<xcb_generic_error_t> XcbConnection::check(xcb_void_cookie_t cookie)
{
    // The cookie must come from a checked request; the error of an unchecked one arrives as an
    // event instead.
    XcbPtr<xcb_generic_error_t> error(xcb_request_check(connection_, cookie));
    drain();
    return error;
}

void XcbConnection::flush()
{
    xcb_flush(connection_);
    // A full output buffer makes xcb read while it writes: those events wait in its queue.
    drain();
}

void XcbConnection::sync()
{
    // The server handles requests in order, so this answer proves the earlier ones are done. The
    // reply itself is dropped.
    reply(xcb_get_input_focus_reply, xcb_get_input_focus(connection_));
}

std::optional<uint8_t> XcbConnection::xkbFirstEvent()
{
    if (xkbAsked_) return xkbFirstEvent_;
    // Set before the round trips, because their replies may run handlers that call this again. It
    // also makes a failure final: later calls return nothing without asking.
    xkbAsked_ = true;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(connection_, &xcb_xkb_id);
    if (!ext || !ext->present) return std::nullopt;
    const auto use = reply(xcb_xkb_use_extension_reply,
                           xcb_xkb_use_extension(connection_, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION));
    if (!use || !use->supported) return std::nullopt;
    xkbFirstEvent_ = ext->first_event;
    const uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    const auto flags =
        reply(xcb_xkb_per_client_flags_reply,
              xcb_xkb_per_client_flags(connection_, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0));
    // The flag must be both supported and actually switched on.
    detectableAutoRepeat_ = flags && (flags->supported & flag) && (flags->value & flag);
    if (!detectableAutoRepeat_)
        Log::write(Log::Category::app, Log::Level::info,
                   QStringLiteral("X server without detectable auto-repeat"));
    return xkbFirstEvent_;
}

void XcbConnection::readSocket()
{
    // Reads what the socket holds, then runs xcb's queue.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
        pending_.emplace_back(event);
    drain();
    // Checked last, so events that arrived before the break still reach their handlers.
    checkLost();
}

void XcbConnection::drain()
{
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(connection_))
        pending_.emplace_back(event);
    // A handler that waits for a reply drains again: its events join the queue of the outer run.
    if (dispatching_) return;
    dispatching_ = true;
    // If the handler of A waits for a reply while B and C arrive, the nested drain() queues them
    // and returns, and they run here after A's handler has finished.
    while (!pending_.empty()) {
        XcbPtr<xcb_generic_event_t> event = std::move(pending_.front());
        pending_.pop_front();
        dispatch(*event);
        while (xcb_generic_event_t* more = xcb_poll_for_queued_event(connection_))
            pending_.emplace_back(more);
    }
    dispatching_ = false;
}

void XcbConnection::checkLost()
{
    if (lostReported_ || !hasError()) return;
    lostReported_ = true;
    // A closed socket keeps reporting itself readable, which would wake the notifier without end.
    notifier_->setEnabled(false);
    Log::write(Log::Category::app, Log::Level::error, QStringLiteral("X connection lost"));
    Q_EMIT lost();
}

xcb_window_t XcbConnection::eventWindow(const xcb_generic_event_t& event)
{
    switch (event.response_type & 0x7f) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
        case XCB_MOTION_NOTIFY:
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY:
            // These types share the key event's layout as far as this field, so one cast serves
            // them all.
            return reinterpret_cast<const xcb_key_press_event_t&>(event).event;
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT:
            return reinterpret_cast<const xcb_focus_in_event_t&>(event).event;
        // From here to configure, the event also names the window it was reported to, which may be
        // the parent; the window that changed is the one returned.
        case XCB_DESTROY_NOTIFY:
            return reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window;
        case XCB_UNMAP_NOTIFY:
            return reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window;
        case XCB_MAP_NOTIFY:
            return reinterpret_cast<const xcb_map_notify_event_t&>(event).window;
        case XCB_CONFIGURE_NOTIFY:
            return reinterpret_cast<const xcb_configure_notify_event_t&>(event).window;
        case XCB_PROPERTY_NOTIFY:
            return reinterpret_cast<const xcb_property_notify_event_t&>(event).window;
        case XCB_CLIENT_MESSAGE:
            return reinterpret_cast<const xcb_client_message_event_t&>(event).window;
        default:
            return XCB_NONE;
    }
}

void XcbConnection::dispatch(const xcb_generic_event_t& event)
{
    // The top bit marks events sent by a client: 0xA1 becomes 0x21, a client message.
    const uint8_t type = event.response_type & 0x7f;
    const xcb_window_t window = eventWindow(event);
    const bool generic = type == XCB_GE_GENERIC;
    const auto& ge = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    // Handlers may subscribe or unsubscribe while they run: pick the matching ones first.
    std::vector<std::pair<int, std::shared_ptr<Handler>>> handlers;
    for (const auto& [id, entry] : entries_) {
        if (entry.type != type) continue;
        if (generic &&
            (!entry.generic || entry.extension != ge.extension || entry.eventType != ge.event_type))
            continue;
        // For a type that names no window, window is XCB_NONE, so a subscription limited to a
        // window never matches it.
        if (entry.window != XCB_NONE && entry.window != window) continue;
        // Sharing the handler keeps it alive while it runs, even if it ends its own subscription.
        handlers.emplace_back(id, entry.handler);
    }
    for (const auto& [id, handler] : handlers) {
        // One that an earlier handler ended (perhaps with its owner) is not called.
        if (entries_.count(id) == 0) continue;
        (*handler)(event);
    }
}

}  // namespace vireko
