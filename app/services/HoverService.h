// What the application delegate asks of the hover detector that opens and closes the drawer.
#pragma once

#include <QtGlobal>

namespace vireko {

class HoverService {
public:
    virtual ~HoverService() = default;
    virtual void start() = 0;
    virtual void suspend() = 0;
    virtual void tick() = 0;
    virtual void hotkeyPressed() = 0;
    virtual void displaysChanged() = 0;
    virtual void updateKeyPanel() = 0;
    virtual void peekTapped(quint32 display) = 0;
};

}  // namespace vireko
