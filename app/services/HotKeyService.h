// What the application delegate asks of the global hot key.
#pragma once

#include <QtGlobal>

namespace vireko {

// The global hot key; it reports a key it cannot take through the settings' hotkeyError.
class HotKeyService {
public:
    virtual ~HotKeyService() = default;
    virtual void registerHotKey(qint64 keyCode, qint64 modifiers) = 0;
};

}  // namespace vireko
