// Adding to the root window's event mask of our connection.
#include "app/platform/RootEvents.h"

namespace vireko::RootEvents {

void add(XcbConnection& connection, uint32_t mask)
{
    auto attributes = connection.reply(xcb_get_window_attributes_reply,
                                       xcb_get_window_attributes(connection.raw(), connection.root()));
    const uint32_t now = attributes ? attributes->your_event_mask : 0;
    if ((now & mask) == mask) return;
    const uint32_t value = now | mask;
    xcb_change_window_attributes(connection.raw(), connection.root(), XCB_CW_EVENT_MASK, &value);
    connection.flush();
}

}  // namespace vireko::RootEvents
