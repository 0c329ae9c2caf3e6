// The root window of a test X server as the server holds it (24-bit colour in 32-bit pixels), for tests
// that look at what the real program put on screen. Header-only: only the tests that link Qt Gui use it.
#pragma once

#include <xcb/xcb.h>
#include <QImage>
#include <QSize>
#include <cstdlib>

namespace vireko::test {

inline QImage rootImage(xcb_connection_t* c, xcb_window_t root, QSize size)
{
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, 0, 0, quint16(size.width()), quint16(size.height()), ~0u),
        nullptr);
    if (!reply) return {};
    const QImage view(xcb_get_image_data(reply), size.width(), size.height(), QImage::Format_RGB32);
    QImage copy = view.copy();
    std::free(reply);
    return copy;
}

}  // namespace vireko::test
