// The global hot key on X: grab, presses held to one action, and a new grab after mapping changes.
#include "app/platform/GlobalHotKey.h"

#include "app/platform/KeyboardMap.h"

#include <limits>

namespace vireko {

GlobalHotKey::GlobalHotKey(XcbConnection* connection, quint32 macKeyCode, quint32 carbonModifiers,
                           std::function<void()> action, QObject* parent)
    : QObject(parent),
      connection_(connection),
      action_(std::move(action)),
      modifiers_(KeyTable::fromCarbon(carbonModifiers))
{
    if (!connection_ || connection_->hasError()) {
        status_ = Status::unavailable;
        return;
    }
    const auto key = KeyTable::xFromMac(macKeyCode);
    const xcb_setup_t* setup = xcb_get_setup(connection_->raw());
    if (!key || *key < setup->min_keycode || *key > setup->max_keycode) {
        status_ = Status::failed;
        return;
    }
    key_ = xcb_keycode_t(*key);
    // Sets up XKB first, so held keys repeat as presses without releases.
    connection_->xkbFirstEvent();
    KeyboardMap& map = KeyboardMap::of(*connection_);
    grab_ = std::make_unique<KeyGrab>(*connection_, key_, KeyTable::x(modifiers_, map.bits()),
                                      map.lockVariants());
    status_ = grab_->result() == KeyGrab::Result::grabbed ? Status::ok
              : grab_->result() == KeyGrab::Result::taken ? Status::taken
                                                          : Status::failed;
    connect(&map, &KeyboardMap::changed, this, &GlobalHotKey::mappingChanged);
    const xcb_window_t root = connection_->root();
    press_ = connection_->subscribe(
        XCB_KEY_PRESS,
        [this](const xcb_generic_event_t& e) { pressed(reinterpret_cast<const xcb_key_press_event_t&>(e)); },
        root);
    release_ = connection_->subscribe(
        XCB_KEY_RELEASE,
        [this](const xcb_generic_event_t& e) {
            released(reinterpret_cast<const xcb_key_release_event_t&>(e));
        },
        root);
}

GlobalHotKey::~GlobalHotKey() = default;

std::optional<QString> GlobalHotKey::message(Status status)
{
    switch (status) {
        case Status::ok:
            return std::nullopt;
        case Status::unavailable:
            return QStringLiteral("Global shortcuts need an X11 session (or XWayland).");
        case Status::taken:
        case Status::failed:
            break;
    }
    return QStringLiteral("Another app already uses this shortcut. Choose a different one.");
}

quint32 GlobalHotKey::clamp(qint64 stored)
{
    if (stored < 0) return 0;
    if (stored > qint64(std::numeric_limits<quint32>::max())) return std::numeric_limits<quint32>::max();
    return quint32(stored);
}

void GlobalHotKey::pressed(const xcb_key_press_event_t& event)
{
    if (status_ != Status::ok || event.detail != key_) return;
    KeyboardMap& map = KeyboardMap::of(*connection_);
    if (KeyTable::fromX(quint16(event.state & ~map.lockMask()), map.bits()) != modifiers_) return;
    // A held key repeats as presses alone (detectable auto-repeat), or, on a server without it, as
    // release-press pairs that share one time stamp.
    const bool repeat = held_ || (!connection_->detectableAutoRepeat() && event.time == lastRelease_);
    held_ = true;
    if (repeat) return;
    if (action_) action_();
}

void GlobalHotKey::released(const xcb_key_release_event_t& event)
{
    if (event.detail != key_) return;
    held_ = false;
    lastRelease_ = event.time;
}

void GlobalHotKey::mappingChanged()
{
    if (!grab_) return;
    KeyboardMap& map = KeyboardMap::of(*connection_);
    // The grab keeps its modifiers in X bits; Alt or Super may have moved, so it is made anew.
    grab_.reset();
    grab_ = std::make_unique<KeyGrab>(*connection_, key_, KeyTable::x(modifiers_, map.bits()),
                                      map.lockVariants());
    status_ = grab_->result() == KeyGrab::Result::grabbed ? Status::ok
              : grab_->result() == KeyGrab::Result::taken ? Status::taken
                                                          : Status::failed;
}

}  // namespace vireko
