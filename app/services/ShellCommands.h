// The commands the shelf's menus and the tray menu run: closures the application delegate hands out.
#pragma once

#include <functional>

namespace vireko {

// The closures through which the shelf's menu reaches the delegate.
struct ShellCommands {
    std::function<void()> settings;
    std::function<void()> checkForUpdates;
    std::function<void()> feedback;
    std::function<void()> watchFolder;
    std::function<void()> quit;
};

}  // namespace vireko
