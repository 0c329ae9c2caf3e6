// Grabbing and releasing the shelf's keys, and turning their presses into shelf keys.
#include "app/panel/PanelKeys.h"

#include "app/platform/KeyboardMap.h"
#include "core/model/KeyTable.h"

#include <QDebug>
#include <algorithm>

namespace vireko {

namespace {

// Left, right, down, up, Escape, Space.
constexpr int fixedKeys[] = {123, 124, 125, 126, 53, 49};

}  // namespace

PanelKeys::PanelKeys(XcbConnection& connection, QObject* parent) : QObject(parent), connection_(connection)
{
    // Detectable auto-repeat: a held key repeats as presses without releases.
    connection_.xkbFirstEvent();
    // The handlers listen on the root window for both presses and releases; the press handler
    // drops whatever none of the current grabs covers.
    const xcb_window_t root = connection_.root();
    press_ = connection_.subscribe(
        XCB_KEY_PRESS,
        [this](const xcb_generic_event_t& e) { pressed(reinterpret_cast<const xcb_key_press_event_t&>(e)); },
        root);
    release_ = connection_.subscribe(
        XCB_KEY_RELEASE,
        [this](const xcb_generic_event_t& e) {
            down_.erase(reinterpret_cast<const xcb_key_release_event_t&>(e).detail);
        },
        root);
    // Grabs are bound to keycodes and lock modifiers, so a changed keyboard map may leave them
    // stale; while inactive there is nothing to redo, since the next grab() reads the map afresh.
    connect(&KeyboardMap::of(connection_), &KeyboardMap::changed, this, [this] {
        if (!active_) return;
        release();
        grab();
    });
}

PanelKeys::~PanelKeys() { release(); }

void PanelKeys::setCompareKey(int macKeyCode)
{
    if (macKeyCode == compareKey_) return;
    // Stored even while inactive, so the next activation grabs the new key.
    compareKey_ = macKeyCode;
    if (!active_) return;
    release();
    grab();
}

void PanelKeys::setActive(bool active)
{
    if (active == active_) return;
    active_ = active;
    if (active)
        grab();
    else
        release();
}

std::vector<xcb_keycode_t> PanelKeys::grabbedKeys() const
{
    std::vector<xcb_keycode_t> keys;
    for (const auto& g : grabs_) keys.push_back(g->key());
    return keys;
}

void PanelKeys::grab()
{
    std::vector<int> codes(std::begin(fixedKeys), std::end(fixedKeys));
    codes.push_back(compareKey_);
    const xcb_setup_t* setup = xcb_get_setup(connection_.raw());
    const std::vector<quint16> variants = KeyboardMap::of(connection_).lockVariants();
    for (int code : codes) {
        const auto key = KeyTable::xFromMac(quint32(code));
        // The server rejects keycodes outside the range in its setup data, so such keys are
        // skipped, as are those without an X counterpart.
        if (!key || *key < setup->min_keycode || *key > setup->max_keycode) continue;
        // The compare key may equal a fixed one: with 49 the list holds 49 twice, and the second
        // is skipped rather than grabbed again.
        if (std::ranges::any_of(grabs_, [&](const auto& g) { return g->key() == *key; })) continue;
        // X matches a grab's modifiers exactly, so the lock variants keep the key working with
        // Caps Lock or Num Lock on.
        auto grab = std::make_unique<KeyGrab>(connection_, xcb_keycode_t(*key), 0, variants);
        if (grab->result() != KeyGrab::Result::grabbed) {
            qWarning() << "shelf key" << code << "is held by another client; the shelf goes without it";
            continue;
        }
        grabs_.push_back(std::move(grab));
    }
    connection_.flush();
}

void PanelKeys::release()
{
    grabs_.clear();
    // A key still held now may send its release elsewhere; a leftover entry would make its next
    // first press look like a repeat.
    down_.clear();
    connection_.flush();
}

void PanelKeys::pressed(const xcb_key_press_event_t& event)
{
    if (!active_) return;
    if (std::ranges::none_of(grabs_, [&](const auto& g) { return g->key() == event.detail; })) return;
    // Press, press, release gives repeat false, then true, then the release handler erases the
    // code, so the next press counts as new.
    const bool repeat = !down_.insert(event.detail).second;
    const auto mac = KeyTable::macFromX(event.detail);
    if (!mac) return;
    const KeyboardMap& map = KeyboardMap::of(connection_);
    // Lock bits are masked out first so that an active lock is not taken for a held modifier.
    const KeyModifiers mods = KeyTable::fromX(quint16(event.state & ~map.lockMask()), map.bits());
    const KeyDown down{int(*mac), mods.shift, mods.control, mods.option, mods.command, repeat};
    const auto key = shelfKey(down, compareKey_);
    if (key && onKey) onKey(*key);
}

}  // namespace vireko
