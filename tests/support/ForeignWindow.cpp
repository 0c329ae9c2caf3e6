// Another application's window, made and activated with plain xcb requests.
#include "tests/support/ForeignWindow.h"

#include <QDeadlineTimer>
#include <QThread>
#include <cstdlib>
#include <cstring>

namespace vireko::test {

// Acts as a second X client through a caller's connection. `internAtom` resolves the names the
// other functions need, the constructor creates and maps the window, and `activate` alternates
// between reading the root's active window and asking the window manager to change it. The
// connection is borrowed, so it must outlive the `ForeignWindow`, whose destructor still sends on
// it. Replies are allocated by xcb and freed here; a failed request gives a null reply, which
// turns into XCB_NONE.
xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : XCB_NONE;
    std::free(r);
    return atom;
}

void sendToWindowManager(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, const char* type,
                         uint32_t first, uint32_t second, uint32_t third)
{
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = window;
    e.type = internAtom(c, type);
    e.data.data32[0] = first;
    e.data.data32[1] = second;
    e.data.data32[2] = third;
    // The event goes to the root, where a window manager listens with these masks; the window
    // concerned is only named inside it.
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(c);
}

xcb_window_t activeWindow(xcb_connection_t* c, xcb_window_t root)
{
    const xcb_atom_t property = internAtom(c, "_NET_ACTIVE_WINDOW");
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t window = XCB_NONE;
    // The length is in bytes, so 4 is one window id. A missing or empty property leaves XCB_NONE.
    if (r && xcb_get_property_value_length(r) >= 4)
        window = *static_cast<xcb_window_t*>(xcb_get_property_value(r));
    std::free(r);
    return window;
}

ForeignWindow::ForeignWindow(xcb_connection_t* c, xcb_window_t root, QRect frame, quint32 pid)
    : c_(c), root_(root)
{
    id_ = xcb_generate_id(c);
    const uint32_t values[] = {0xff336699};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, id_, root, int16_t(frame.x()), int16_t(frame.y()),
                      uint16_t(frame.width()), uint16_t(frame.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, values);
    const uint32_t value = pid;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id_, internAtom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                        &value);
    // Where it asks to be, as a program that remembers its place does.
    const uint32_t hints[18] = {1u | 2u, uint32_t(frame.x()), uint32_t(frame.y()), uint32_t(frame.width()),
                                uint32_t(frame.height())};
    // The count is in 32-bit elements and must match the array; the 13 elements without an
    // initialiser are zero.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id_, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                        18, hints);
    xcb_map_window(c, id_);
    // xcb buffers requests, so without a flush the window might not appear until something else
    // sends them.
    xcb_flush(c);
}

ForeignWindow::~ForeignWindow()
{
    xcb_destroy_window(c_, id_);
    xcb_flush(c_);
}

bool ForeignWindow::activate() const
{
    // Asked again now and then: a window the manager has not taken on yet ignores the request.
    QDeadlineTimer deadline(30000);
    // The first request goes out in round 0, then one every 25 rounds of 20 ms, about twice a
    // second. The active window is read before the deadline is checked, so a late success still
    // counts.
    for (int round = 0; activeWindow(c_, root_) != id_; ++round) {
        if (deadline.hasExpired()) return false;
        if (round % 25 == 0) sendToWindowManager(c_, root_, id_, "_NET_ACTIVE_WINDOW", 2);
        QThread::msleep(20);
    }
    return true;
}

}  // namespace vireko::test
