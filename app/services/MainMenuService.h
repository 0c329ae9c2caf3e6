// What the application delegate asks of the application's commands as shortcuts on its windows.
#pragma once

#include <functional>

namespace vireko {

// The application's commands as shortcuts on our own windows (there is no global main menu here).
struct MainMenuTargets {
    std::function<void()> showPreferences;
    std::function<void()> showAbout;
    std::function<void()> checkForUpdates;
    std::function<void()> quit;
};
class MainMenuService {
public:
    virtual ~MainMenuService() = default;
    virtual void install(MainMenuTargets targets) = 0;
};

}  // namespace vireko
