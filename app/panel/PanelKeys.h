// The shelf's keys while a panel is key: passive grabs on the root window of exactly the arrows, Escape,
// Space and the compare key, so the keys reach the shelf while the focus stays where it is. Released as
// soon as the panel stops being key.
#pragma once

#include "app/platform/KeyGrab.h"
#include "app/platform/XcbConnection.h"
#include "core/display/ShelfKey.h"

#include <QObject>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace vireko {

class PanelKeys : public QObject {
    Q_OBJECT
public:
    explicit PanelKeys(XcbConnection& connection, QObject* parent = nullptr);
    ~PanelKeys() override;

    // The compare key as a virtual key code (9 is V); grabs in place are made again.
    void setCompareKey(int macKeyCode);
    int compareKey() const { return compareKey_; }
    void setActive(bool active);
    bool active() const { return active_; }
    // The X key codes held now, in grab order.
    std::vector<xcb_keycode_t> grabbedKeys() const;

    std::function<void(ShelfKey)> onKey;

private:
    void grab();
    void release();
    void pressed(const xcb_key_press_event_t& event);

    XcbConnection& connection_;
    int compareKey_ = 9;
    bool active_ = false;
    std::vector<std::unique_ptr<KeyGrab>> grabs_;
    std::set<xcb_keycode_t> down_;
    XcbConnection::Subscription press_;
    XcbConnection::Subscription release_;
};

}  // namespace vireko
