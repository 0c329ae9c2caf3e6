// The Wayland test rig's own client. `pointer`: a virtual pointer (wlr virtual-pointer protocol) driven by
// lines on stdin ("move X Y WIDTH HEIGHT", "button N 1|0"), each answered with "ok" once the compositor has
// handled it. `allow-local-user NAME`: adds a local user to the X server's access list, so that the test's
// own user may connect to the XWayland of a compositor that runs as another user.
#include "wlr-virtual-pointer-unstable-v1-client.h"

#include <time.h>
#include <wayland-client.h>
#include <xcb/xcb.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Globals {
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
};

// Runs for each global the compositor announces, during the first roundtrip in `pointer`. The
// first seat is kept and later ones are ignored; both interfaces are bound at version 1.
void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    auto* g = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !g->seat)
        g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        g->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}

// Does nothing, but has to exist: libwayland aborts when an event arrives for a null listener
// entry.
void globalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener{global, globalRemove};

// Event timestamps in milliseconds from a clock that does not jump when the wall time is set: 12 s
// and 345678901 ns give 12345. The cast to 32 bits makes the value wrap after about 49.7 days.
uint32_t milliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint32_t(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

int pointer()
{
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "rig-client: no Wayland display\n");
        return 2;
    }
    Globals g;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &g);
    // The registry's announcements arrive only while events are dispatched, so `g` is still empty
    // before this roundtrip. The listener keeps a pointer to `g`, which therefore has to live as
    // long as the connection is dispatched.
    wl_display_roundtrip(display);
    if (!g.manager) {
        std::fprintf(stderr, "rig-client: the compositor offers no virtual pointer\n");
        return 3;
    }
    zwlr_virtual_pointer_v1* device = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g.manager, g.seat);
    // Waits until the compositor has handled the creation, so that "ready" means the device can
    // take commands.
    wl_display_roundtrip(display);
    std::printf("ready\n");
    // Output to a pipe is held back in a buffer, and a test waiting for the answer would hang
    // without the flush.
    std::fflush(stdout);
    char line[256];
    while (std::fgets(line, sizeof line, stdin)) {
        unsigned x = 0, y = 0, w = 0, h = 0, button = 0, down = 0;
        if (std::sscanf(line, "move %u %u %u %u", &x, &y, &w, &h) == 4) {
            // The position is relative to the given extent: "move 640 400 1280 800" points at the
            // middle of the output area, whatever its real size.
            zwlr_virtual_pointer_v1_motion_absolute(device, milliseconds(), x, y, w, h);
            // The frame marks the end of one group of events, which belong together as a single
            // pointer update.
            zwlr_virtual_pointer_v1_frame(device);
        } else if (std::sscanf(line, "button %u %u", &button, &down) == 2) {
            // Linux button codes: BTN_LEFT 0x110, BTN_RIGHT 0x111, BTN_MIDDLE 0x112.
            const uint32_t code = button == 3 ? 0x111 : button == 2 ? 0x112 : 0x110;
            // Button 3 is right and 2 is middle; any other number presses the left one. "button 3
            // 1" sends 0x111 pressed.
            zwlr_virtual_pointer_v1_button(device, milliseconds(), code,
                                           down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
            zwlr_virtual_pointer_v1_frame(device);
        } else {
            // `fgets` keeps the line's newline, so the format adds none.
            std::printf("error %s", line);
            std::fflush(stdout);
            continue;
        }
        // The roundtrip makes "ok" mean handled rather than merely sent. A negative result means
        // the connection failed, and the client ends with 4 without answering.
        if (wl_display_roundtrip(display) < 0) return 4;
        std::printf("ok\n");
        std::fflush(stdout);
    }
    zwlr_virtual_pointer_v1_destroy(device);
    zwlr_virtual_pointer_manager_v1_destroy(g.manager);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}

int allowLocalUser(const char* user)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // `xcb_connect` does not return null on failure, so the connection has to be asked for its
    // error.
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "rig-client: no X display\n");
        return 2;
    }
    // A server-interpreted address is a type and a value parted by a zero byte. The length must
    // come from `size()`, since `strlen` would stop at that byte: for user "test" it is 9 + 1 + 4
    // = 14.
    std::string address = std::string("localuser") + '\0' + user;
    xcb_void_cookie_t cookie = xcb_change_hosts_checked(c, XCB_HOST_MODE_INSERT, XCB_FAMILY_SERVER_INTERPRETED,
                                                        uint16_t(address.size()),
                                                        reinterpret_cast<const uint8_t*>(address.data()));
    // Waits for the server's verdict on the checked request; null means it was accepted.
    xcb_generic_error_t* error = xcb_request_check(c, cookie);
    const int status = error ? 3 : 0;
    if (error) std::fprintf(stderr, "rig-client: the X server refused (error %d)\n", error->error_code);
    std::free(error);
    xcb_disconnect(c);
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "pointer") == 0) return pointer();
    if (argc == 3 && std::strcmp(argv[1], "allow-local-user") == 0) return allowLocalUser(argv[2]);
    std::fprintf(stderr, "usage: rig-client pointer | allow-local-user NAME\n");
    return 1;
}
