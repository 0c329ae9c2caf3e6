// What the application delegate asks of the settings window.
#pragma once

#include <functional>
#include <optional>

namespace vireko {

class DesktopSettings;

class SettingsWindowService {
public:
    enum class Pane { general, displays, shelf, files, folders, about };
    virtual ~SettingsWindowService() = default;
    // Nothing keeps the pane last shown.
    virtual void show(std::optional<Pane> pane) = 0;
    // The desktop's own settings watcher, so the previews follow reduce motion without a second one.
    virtual void useDesktopSettings(DesktopSettings*) {}
    // Keeps where the window is for the next launch; called when the program quits.
    virtual void saveFrame() = 0;
    std::function<void()> onClose;
};

}  // namespace vireko
