// One global key combination and its action: the stored macOS key code and Carbon modifiers grabbed on
// the X root window, one action per press however long the key is held.
#pragma once

#include "app/platform/KeyGrab.h"
#include "app/platform/XcbConnection.h"
#include "core/model/KeyTable.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace vireko {

class GlobalHotKey : public QObject {
    Q_OBJECT
public:
    enum class Status {
        ok,
        // Another client holds the combination.
        taken,
        // No X server: a Wayland session without XWayland.
        unavailable,
        // The key code names no key on this keyboard, or the server refused the grab.
        failed,
    };

    // Registers at once; `status()` says whether it worked. A null connection gives `unavailable`.
    GlobalHotKey(XcbConnection* connection, quint32 macKeyCode, quint32 carbonModifiers,
                 std::function<void()> action, QObject* parent = nullptr);
    // Releases the grab.
    ~GlobalHotKey() override;

    Status status() const { return status_; }
    // What the settings show under the shortcut; nothing when it works.
    static std::optional<QString> message(Status status);
    // A stored key code or modifier mask, clamped into the unsigned 32-bit range.
    static quint32 clamp(qint64 stored);

private:
    void pressed(const xcb_key_press_event_t& event);
    void released(const xcb_key_release_event_t& event);
    void mappingChanged();

    XcbConnection* connection_;
    std::function<void()> action_;
    xcb_keycode_t key_ = 0;
    KeyModifiers modifiers_;
    std::unique_ptr<KeyGrab> grab_;
    Status status_ = Status::unavailable;
    bool held_ = false;
    xcb_timestamp_t lastRelease_ = 0;
    XcbConnection::Subscription press_;
    XcbConnection::Subscription release_;
};

}  // namespace vireko
