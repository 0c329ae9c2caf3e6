// Reads the modifier mapping and follows its changes, from core MappingNotify and XKB map events.
#include "app/platform/KeyboardMap.h"

#include <xcb/xcb_keysyms.h>

// Works out which modifier bits carry Alt, Super and Num Lock by looking up the key symbols of the
// keys bound to each modifier. The constructor subscribes to mapping events and then does a first
// read(); each later event runs read() again and emits changed(). The map is a child object of its
// connection, which is how of() finds it again and why it lives no longer than the connection.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace vireko {

namespace {

constexpr xcb_keysym_t numLockSym = 0xff7f;
constexpr xcb_keysym_t altLeft = 0xffe9;
constexpr xcb_keysym_t altRight = 0xffea;
constexpr xcb_keysym_t superLeft = 0xffeb;
constexpr xcb_keysym_t superRight = 0xffec;

}  // namespace

KeyboardMap& KeyboardMap::of(XcbConnection& connection)
{
    if (auto* map = connection.findChild<KeyboardMap*>(QString(), Qt::FindDirectChildrenOnly)) return *map;
    return *new KeyboardMap(connection);
}

KeyboardMap::KeyboardMap(XcbConnection& connection) : QObject(&connection), connection_(connection)
{
    core_ = connection_.subscribe(XCB_MAPPING_NOTIFY, [this](const xcb_generic_event_t& e) {
        const auto& m = reinterpret_cast<const xcb_mapping_notify_event_t&>(e);
        // Pointer button remapping leaves keys and modifiers as they were.
        if (m.request != XCB_MAPPING_POINTER) onMappingEvent();
    });
    // A client that uses XKB may get XKB's map events in place of the core ones.
    if (const auto first = connection_.xkbFirstEvent()) {
        const uint16_t which = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
        const uint16_t parts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                               XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_VIRTUAL_MODS;
        xcb_xkb_select_events(connection_.raw(), XCB_XKB_ID_USE_CORE_KBD, which, 0, which, parts, parts,
                              nullptr);
        xkb_ = connection_.subscribe(*first, [this](const xcb_generic_event_t& e) {
            // The XKB event kind sits in the second byte of every XKB event.
            const uint8_t kind = reinterpret_cast<const uint8_t*>(&e)[1];
            if (kind == XCB_XKB_NEW_KEYBOARD_NOTIFY || kind == XCB_XKB_MAP_NOTIFY) onMappingEvent();
        });
    }
    // Read after subscribing, so a change made in between still brings an event.
    read();
}

std::vector<quint16> KeyboardMap::lockVariants() const
{
    std::vector<quint16> variants{0, KeyTable::xLock};
    // Without a Num Lock bit the two extra variants would repeat the first two.
    if (numLock_ != 0) {
        variants.push_back(numLock_);
        variants.push_back(quint16(numLock_ | KeyTable::xLock));
    }
    return variants;
}

void KeyboardMap::onMappingEvent()
{
    // Read first, so receivers of changed() see the new bits.
    read();
    Q_EMIT changed();
}

void KeyboardMap::read()
{
    xcb_connection_t* c = connection_.raw();
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
    const auto mapping = connection_.reply(xcb_get_modifier_mapping_reply, xcb_get_modifier_mapping(c));
    // Zero means not found yet; it also lets the first modifier that carries a key win below.
    XModifierBits bits{0, 0};
    quint16 numLock = 0;
    if (symbols && mapping) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
        const int perModifier = mapping->keycodes_per_modifier;
        // Shift, Lock and Control (0 … 2) never move; Mod1 … Mod5 are 3 … 7.
        for (int mod = 3; mod < 8; ++mod) {
            for (int k = 0; k < perModifier; ++k) {
                // The codes form one flat table, a row per modifier: with 4 codes per modifier,
                // Mod2 (4) at k = 1 is index 17. Unused slots hold 0.
                const xcb_keycode_t code = codes[mod * perModifier + k];
                if (code == 0) continue;
                for (int col = 0; col < 4; ++col) {
                    const xcb_keysym_t sym = xcb_key_symbols_get_keysym(symbols, code, col);
                    // Mod1 (3) gives 0x08 and Mod4 (6) gives 0x40.
                    const auto bit = quint16(1u << mod);
                    if (sym == numLockSym && numLock == 0) numLock = bit;
                    if ((sym == altLeft || sym == altRight) && bits.alt == 0) bits.alt = bit;
                    if ((sym == superLeft || sym == superRight) && bits.super == 0) bits.super = bit;
                }
            }
        }
    }
    if (symbols) xcb_key_symbols_free(symbols);
    // xcb_key_symbols_alloc waited for its own reply.
    connection_.drain();
    const XModifierBits standard;
    // Alt and Super fall back to the defaults when not found or when a request failed. Num Lock
    // has no fallback and stays 0, which shortens lockVariants().
    bits_ = {bits.alt != 0 ? bits.alt : standard.alt, bits.super != 0 ? bits.super : standard.super};
    numLock_ = numLock;
}

}  // namespace vireko
