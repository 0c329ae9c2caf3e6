// XInput 2 raw motion and buttons on the root window, coalesced into steps on a single-shot timer.
#include "app/platform/RawPointerMonitor.h"

#include <xcb/xinput.h>

namespace vireko {

// Each early return leaves active_ false and nothing subscribed, so neither callback ever runs.
RawPointerMonitor::RawPointerMonitor(XcbConnection& connection, QObject* parent)
    : QObject(parent), connection_(connection)
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &RawPointerMonitor::step);
    clock_.start();

    xcb_connection_t* c = connection_.raw();
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_input_id);
    if (!ext || !ext->present) return;
    auto version = connection_.reply(xcb_input_xi_query_version_reply, xcb_input_xi_query_version(c, 2, 2));
    if (!version || version->major_version < 2) return;

    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } mask{};
    // Master devices only: selecting the slaves as well would report one physical movement twice.
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.head.mask_len = 1;
    mask.mask = XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;
    if (connection_.check(xcb_input_xi_select_events_checked(c, connection_.root(), 1, &mask.head))) return;

    const uint8_t opcode = ext->major_opcode;
    motion_ = connection_.subscribeGeneric(opcode, XCB_INPUT_RAW_MOTION, [this](const xcb_generic_event_t&) { raw(); });
    press_ = connection_.subscribeGeneric(opcode, XCB_INPUT_RAW_BUTTON_PRESS, [this](const xcb_generic_event_t& e) {
        const auto& event = reinterpret_cast<const xcb_input_raw_button_press_event_t&>(e);
        // Runs before raw(), which may call onStep at once, so a press is known before the step it
        // causes.
        if (onPress) onPress(int(event.detail));
        raw();
    });
    release_ = connection_.subscribeGeneric(opcode, XCB_INPUT_RAW_BUTTON_RELEASE,
                                            [this](const xcb_generic_event_t&) { raw(); });
    active_ = true;
}

RawPointerMonitor::~RawPointerMonitor() = default;

RawPointerMonitor::Position RawPointerMonitor::position()
{
    // Waits for the server's answer; without one the default Position says (0, 0), no child and no
    // button, which looks like a pointer in the corner.
    auto reply = connection_.reply(xcb_query_pointer_reply,
                                   xcb_query_pointer(connection_.raw(), connection_.root()));
    if (!reply) return {};
    const bool down = reply->mask & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3);
    return {QPoint(reply->root_x, reply->root_y), reply->child, down};
}

// With a step at 100 ms, an event at 103 starts the timer for 5 ms and further ones until it fires
// are only counted; an event at 120 steps at once.
void RawPointerMonitor::raw()
{
    ++rawEvents_;
    if (timer_.isActive()) return;
    const qint64 since = clock_.elapsed() - lastStep_;
    // The starting -1 needs its own test: in the clock's first millisecond it would give a `since`
    // of 1 and delay the first step.
    if (lastStep_ < 0 || since >= stepMs)
        step();
    else
        timer_.start(int(stepMs - since));
}

void RawPointerMonitor::step()
{
    // Stamped before onStep, so the time the callback takes counts towards the interval.
    lastStep_ = clock_.elapsed();
    ++steps_;
    if (onStep) onStep();
}

}  // namespace vireko
