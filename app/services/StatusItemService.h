// What the application delegate asks of the tray icon and its menu, and what the icon asks back.
#pragma once

#include "app/services/ShellCommands.h"
#include "core/update/UpdateReminder.h"

#include <QString>
#include <functional>
#include <optional>

namespace vireko {

// The tray icon and its menu.
struct StatusCallbacks {
    std::function<ShellCommands()> commands;
    std::function<void()> toggleShelf;
    std::function<int()> unread;
    std::function<std::optional<UpdateReminder>()> updateReminder;
    std::function<void()> showUpdate;
};
class StatusItemService {
public:
    virtual ~StatusItemService() = default;
    virtual void setVisible(bool visible) = 0;
    virtual void refreshIcon() = 0;
    // Tells the user something that went wrong away from any window of ours, from the icon.
    virtual void tell(const QString& text) = 0;
};

}  // namespace vireko
