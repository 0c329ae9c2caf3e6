// XShape input and bounding regions on our connection, and the compositor check.
#include "app/platform/WindowShape.h"

#include <xcb/shape.h>

namespace vireko::WindowShape {

namespace {

// Turns Qt rectangles into XShape requests and reads back what the server holds. The setters
// replace a whole region and flush without waiting for an answer, while the queries wait for
// replies and treat a missing one as "no" or as an empty list. Rectangles for the setters are
// device pixels, so logical ones go through devicePixels() first.
std::vector<xcb_rectangle_t> xRects(const std::vector<QRect>& rects)
{
    std::vector<xcb_rectangle_t> out;
    for (const QRect& r : rects) {
        // An empty rectangle covers no pixel, and a width of -1 would become 65535 in the unsigned
        // 16-bit field.
        if (r.isEmpty()) continue;
        out.push_back({qint16(r.x()), qint16(r.y()), quint16(r.width()), quint16(r.height())});
    }
    return out;
}

}  // namespace

QRect devicePixels(const QRect& logical, double ratio)
{
    if (logical.isEmpty()) return QRect();
    // At ratio 1.5, x 1 and width 3 span 1.5 to 6, which widens to x 1 and width 5.
    const QRectF scaled(logical.x() * ratio, logical.y() * ratio, logical.width() * ratio, logical.height() * ratio);
    return scaled.toAlignedRect();
}

bool available(XcbConnection& connection)
{
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(connection.raw(), &xcb_shape_id);
    if (!ext || !ext->present) return false;
    auto version = connection.reply(xcb_shape_query_version_reply, xcb_shape_query_version(connection.raw()));
    // 1.1 and 2.0 pass, 1.0 does not.
    return version && (version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 1));
}

void setInput(XcbConnection& connection, xcb_window_t window, const std::optional<QRect>& rect)
{
    setInput(connection, window, rect ? std::vector<QRect>{*rect} : std::vector<QRect>{});
}

void setInput(XcbConnection& connection, xcb_window_t window, const std::vector<QRect>& given)
{
    const std::vector<xcb_rectangle_t> rects = xRects(given);
    // Setting zero rectangles makes the input region empty; it does not restore the default.
    // Unsorted tells the server to expect no particular order.
    xcb_shape_rectangles(connection.raw(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                         window, 0, 0, uint32_t(rects.size()), rects.data());
    connection.flush();
}

void setBounding(XcbConnection& connection, xcb_window_t window, const std::optional<std::vector<QRect>>& rects)
{
    if (!rects) {
        // A mask of XCB_NONE removes the shape. An empty list is different: it takes the other
        // branch and clips the whole window away.
        xcb_shape_mask(connection.raw(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window, 0, 0, XCB_NONE);
    } else {
        const std::vector<xcb_rectangle_t> r = xRects(*rects);
        xcb_shape_rectangles(connection.raw(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                             XCB_CLIP_ORDERING_UNSORTED, window, 0, 0, uint32_t(r.size()), r.data());
    }
    connection.flush();
}

std::vector<QRect> rectangles(XcbConnection& connection, xcb_window_t window, bool input)
{
    auto reply = connection.reply(
        xcb_shape_get_rectangles_reply,
        xcb_shape_get_rectangles(connection.raw(), window, input ? XCB_SHAPE_SK_INPUT : XCB_SHAPE_SK_BOUNDING));
    std::vector<QRect> out;
    // A failed request and an empty region look the same to the caller.
    if (!reply) return out;
    const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(reply.get());
    const int n = xcb_shape_get_rectangles_rectangles_length(reply.get());
    for (int i = 0; i < n; ++i) out.emplace_back(r[i].x, r[i].y, r[i].width, r[i].height);
    return out;
}

bool compositorRunning(XcbConnection& connection)
{
    // Screen 0 gives _NET_WM_CM_S0.
    const xcb_atom_t selection = connection.atom("_NET_WM_CM_S" + QByteArray::number(connection.screenNumber()));
    if (selection == XCB_ATOM_NONE) return false;
    auto owner = connection.reply(xcb_get_selection_owner_reply,
                                  xcb_get_selection_owner(connection.raw(), selection));
    return owner && owner->owner != XCB_NONE;
}

}  // namespace vireko::WindowShape
