// The compositor's selection owner, followed through XFixes selection notify events.
#include "app/platform/CompositorWatcher.h"

#include "app/platform/WindowShape.h"

#include <xcb/xfixes.h>

namespace vireko {

CompositorWatcher::CompositorWatcher(XcbConnection* x, QObject* parent) : QObject(parent), x_(x)
{
    if (!x_) return;
    running_ = WindowShape::compositorRunning(*x_);
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(x_->raw(), &xcb_xfixes_id);
    if (!ext || !ext->present) return;
    // XFixes answers nothing until the client has told it which version it speaks.
    auto version = x_->reply(xcb_xfixes_query_version_reply,
                             xcb_xfixes_query_version(x_->raw(), XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION));
    if (!version) return;
    const xcb_atom_t atom = x_->atom("_NET_WM_CM_S" + QByteArray::number(x_->screenNumber()));
    if (atom == XCB_ATOM_NONE) return;
    selection_ = x_->subscribe(
        uint8_t(ext->first_event + XCB_XFIXES_SELECTION_NOTIFY),
        [this, atom](const xcb_generic_event_t& e) {
            if (reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(e).selection == atom) recheck();
        });
    xcb_xfixes_select_selection_input(x_->raw(), x_->root(), atom,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    x_->flush();
    // A compositor that came or went between the first look and the selection of events.
    recheck();
}

CompositorWatcher::~CompositorWatcher() = default;

void CompositorWatcher::recheck()
{
    const bool now = WindowShape::compositorRunning(*x_);
    if (now == running_) return;
    running_ = now;
    Q_EMIT runningChanged(now);
}

}  // namespace vireko
