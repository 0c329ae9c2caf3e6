// A passive grab of one key combination on the root window, repeated for every lock-modifier variant so
// Caps Lock and Num Lock never stop it; released when the object goes away.
#pragma once

#include "app/platform/XcbConnection.h"

#include <QtGlobal>
#include <vector>

namespace vireko {

class KeyGrab {
public:
    enum class Result { grabbed, taken, failed };

    // Grabs at once. When any variant cannot be had, those that were are released again, so the
    // combination is either held whole or not at all.
    KeyGrab(XcbConnection& connection, xcb_keycode_t key, quint16 modifiers,
            std::vector<quint16> lockVariants);
    ~KeyGrab();
    KeyGrab(const KeyGrab&) = delete;
    KeyGrab& operator=(const KeyGrab&) = delete;

    Result result() const { return result_; }
    xcb_keycode_t key() const { return key_; }
    quint16 modifiers() const { return modifiers_; }

    // Releases and grabs again, for new lock variants after a mapping change.
    Result regrab(std::vector<quint16> lockVariants);

private:
    Result grab();
    void release();

    XcbConnection& connection_;
    xcb_keycode_t key_;
    quint16 modifiers_;
    std::vector<quint16> variants_;
    std::vector<quint16> held_;
    Result result_ = Result::failed;
};

}  // namespace vireko
