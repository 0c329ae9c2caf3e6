// EWMH reads and requests on our own connection.
#include "app/platform/Ewmh.h"

#include <cstring>

namespace vireko {

// Reads window properties over the shared connection and turns them into typed answers, and sends
// one request back to the window manager. Both property queries go through cardinals(), which
// waits for the server's reply and returns an empty list for a missing atom, a failed request or
// another type or format, so callers need only test for empty. Nothing is cached: each call asks
// the server afresh.
std::vector<uint32_t> Ewmh::cardinals(xcb_window_t window, const QByteArray& property, xcb_atom_t type)
{
    const xcb_atom_t atom = connection_.atom(property);
    if (atom == XCB_ATOM_NONE) return {};
    const auto r = connection_.reply(xcb_get_property_reply,
                                     xcb_get_property(connection_.raw(), 0, window, atom, type, 0, 1024));
    // A missing property comes back as a successful reply with format 0, so the format test
    // catches it too. For format 32 the length is in bytes: 8 bytes give 2 values.
    if (!r || r->format != 32 || r->type != type) return {};
    const int length = xcb_get_property_value_length(r.get()) / 4;
    std::vector<uint32_t> values(std::size_t(std::max(length, 0)));
    if (!values.empty()) std::memcpy(values.data(), xcb_get_property_value(r.get()), values.size() * 4);
    return values;
}

std::optional<xcb_window_t> Ewmh::activeWindow()
{
    const auto values = cardinals(connection_.root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    // A window manager can publish XCB_NONE to say that nothing has the focus.
    if (values.empty() || values.front() == XCB_NONE) return std::nullopt;
    return values.front();
}

std::optional<quint32> Ewmh::windowPid(xcb_window_t window)
{
    const auto values = cardinals(window, "_NET_WM_PID", XCB_ATOM_CARDINAL);
    if (values.empty()) return std::nullopt;
    return values.front();
}

bool Ewmh::exists(xcb_window_t window)
{
    if (window == XCB_NONE) return false;
    XcbPtr<xcb_generic_error_t> error;
    const auto r = connection_.reply(xcb_get_window_attributes_reply,
                                     xcb_get_window_attributes(connection_.raw(), window), &error);
    return r != nullptr;
}

void Ewmh::activate(xcb_window_t window, xcb_timestamp_t time)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = connection_.atom("_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 2;  // source: a pager, i.e. the user's own request
    message.data.data32[1] = time;
    message.data.data32[2] = XCB_NONE;
    // The event goes to the root window, with the target named inside it, because the window
    // manager listens there through these two masks.
    xcb_send_event(connection_.raw(), 0, connection_.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    connection_.flush();
}

}  // namespace vireko
