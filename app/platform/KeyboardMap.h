// Where the X server keeps Alt, Super and Num Lock among its modifier bits, read again whenever the
// keyboard mapping changes.
#pragma once

#include "app/platform/XcbConnection.h"
#include "core/model/KeyTable.h"

#include <QObject>
#include <vector>

namespace vireko {

class KeyboardMap : public QObject {
    Q_OBJECT
public:
    // The one map of a connection, made on first use and owned by it.
    static KeyboardMap& of(XcbConnection& connection);

    XModifierBits bits() const { return bits_; }
    // Num Lock's modifier bit; 0 when no modifier carries it.
    quint16 numLock() const { return numLock_; }
    // The lock modifiers a passive grab must be repeated for: none, Caps Lock, Num Lock and both.
    std::vector<quint16> lockVariants() const;
    // The bits a press's state may carry without changing which combination it is.
    quint16 lockMask() const { return quint16(KeyTable::xLock | numLock_); }

Q_SIGNALS:
    // The keyboard or modifier mapping changed; grabs are to be made again.
    void changed();

private:
    explicit KeyboardMap(XcbConnection& connection);
    void read();
    void onMappingEvent();

    XcbConnection& connection_;
    XModifierBits bits_;
    quint16 numLock_ = 0;
    XcbConnection::Subscription core_;
    XcbConnection::Subscription xkb_;
};

}  // namespace vireko
