// Our own connection to the X server, beside Qt's: read through a socket notifier, with one dispatcher
// that hands each event to the modules that subscribed to its type (and window).
#pragma once

#include <xcb/xcb.h>
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace vireko {

// Owns what xcb hands out with malloc (replies, errors, events).
struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbPtr = std::unique_ptr<T, XcbFree>;

class XcbConnection : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const xcb_generic_event_t&)>;

    // Ends its subscription when it goes away; after the connection is gone it does nothing.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept { *this = std::move(other); }
        Subscription& operator=(Subscription&& other) noexcept;
        ~Subscription() { reset(); }
        void reset();
        bool active() const { return connection_ != nullptr; }

    private:
        friend class XcbConnection;
        Subscription(XcbConnection* c, int id) : connection_(c), alive_(c->alive_), id_(id) {}
        XcbConnection* connection_ = nullptr;
        std::weak_ptr<int> alive_;
        int id_ = 0;
    };

    // Connects to `display` (DISPLAY when empty). Nothing when no X server answers: a Wayland session
    // without XWayland, or no display at all.
    static std::unique_ptr<XcbConnection> open(const QByteArray& display = {});
    // The connection the application's modules share, made on first use on DISPLAY and owned by the
    // application object; null without an X server (asked again on every call until one answers).
    static XcbConnection* application();

    ~XcbConnection() override;

    xcb_connection_t* raw() const { return connection_; }
    xcb_screen_t* screen() const { return screen_; }
    xcb_window_t root() const { return screen_->root; }
    int screenNumber() const { return screenNumber_; }
    bool hasError() const { return xcb_connection_has_error(connection_) != 0; }

    // Interned once, then cached; XCB_ATOM_NONE when the server refuses.
    xcb_atom_t atom(const QByteArray& name);

    // Events of one type (the response type without the sent-event bit). With a window, only events
    // about that window reach the handler (those of types that name one). Type 0 gets the errors of
    // unchecked requests.
    [[nodiscard]] Subscription subscribe(uint8_t type, Handler handler, xcb_window_t window = XCB_NONE);
    // Events of an extension that sends generic events (XInput 2): its major opcode and event type.
    [[nodiscard]] Subscription subscribeGeneric(uint8_t extension, uint16_t eventType, Handler handler);

    // Waits for a reply. Events that came in meanwhile went into xcb's own queue, where the socket
    // notifier never sees them: they are dispatched before this returns.
    template <typename Reply, typename Cookie>
    XcbPtr<Reply> reply(Reply* (*fetch)(xcb_connection_t*, Cookie, xcb_generic_error_t**), Cookie cookie,
                        XcbPtr<xcb_generic_error_t>* error = nullptr)
    {
        xcb_generic_error_t* e = nullptr;
        XcbPtr<Reply> r(fetch(connection_, cookie, &e));
        if (error)
            error->reset(e);
        else
            std::free(e);
        drain();
        return r;
    }
    // The error of a checked request without reply, or null.
    XcbPtr<xcb_generic_error_t> check(xcb_void_cookie_t cookie);
    void flush();
    // A round trip: everything sent so far has been handled by the server, and every event it sent
    // before has been dispatched.
    void sync();

    // The XKB extension, set up once with detectable auto-repeat (a held key gives presses and one
    // release). Its first event code; nothing when the server has no XKB.
    std::optional<uint8_t> xkbFirstEvent();
    bool detectableAutoRepeat() const { return detectableAutoRepeat_; }

    // Runs every event xcb holds in its queue. Called after replies and by the socket notifier.
    void drain();

    // The window an event is about (key, button, motion, crossing, focus, map, configure, property,
    // client message, destroy); XCB_NONE for other types.
    static xcb_window_t eventWindow(const xcb_generic_event_t& event);

Q_SIGNALS:
    // The server went away or the connection broke; nothing more arrives.
    void lost();

private:
    XcbConnection(xcb_connection_t* connection, int screenNumber);
    void readSocket();
    void dispatch(const xcb_generic_event_t& event);
    void unsubscribe(int id);
    void checkLost();

    struct Entry {
        uint8_t type = 0;
        xcb_window_t window = XCB_NONE;
        bool generic = false;
        uint8_t extension = 0;
        uint16_t eventType = 0;
        std::shared_ptr<Handler> handler;
    };

    xcb_connection_t* connection_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    xcb_screen_t* screen_ = nullptr;
    int screenNumber_ = 0;
    QSocketNotifier* notifier_ = nullptr;
    QHash<QByteArray, xcb_atom_t> atoms_;
    std::map<int, Entry> entries_;
    int nextId_ = 1;
    std::deque<XcbPtr<xcb_generic_event_t>> pending_;
    bool dispatching_ = false;
    bool lostReported_ = false;
    bool xkbAsked_ = false;
    std::optional<uint8_t> xkbFirstEvent_;
    bool detectableAutoRepeat_ = false;
};

}  // namespace vireko
