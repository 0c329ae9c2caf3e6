// How the application delegate makes each subsystem, each behind its service interface; standard() holds the
// ones this program runs with, tests hand the delegate fakes.
#pragma once

#include "app/services/ActiveDisplayService.h"
#include "app/services/HotKeyService.h"
#include "app/services/HoverService.h"
#include "app/services/LoginItemService.h"
#include "app/services/MainMenuService.h"
#include "app/services/PanelService.h"
#include "app/services/SettingsWindowService.h"
#include "app/services/ShelfModelService.h"
#include "app/services/ShellScheduler.h"
#include "app/services/SpacesService.h"
#include "app/services/StatusItemService.h"
#include "app/services/TelemetryService.h"
#include "app/services/UpdateService.h"
#include "app/services/WelcomeService.h"
#include "core/update/UpdateReminder.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace vireko {

// Holds the factories for the shell's subsystems, so that real and fake ones can be swapped
// without touching the code that uses them. The makers return a unique_ptr, so the caller owns the
// result. Their parameters give the order of calls: whatever a factory takes by reference must
// exist first. Two members make nothing and only answer a question.
class AppSettings;

struct ShellParts {
    std::function<std::unique_ptr<ShelfModelService>(AppSettings&)> model;
    std::function<std::unique_ptr<PanelService>(ShelfModelService&, AppSettings&)> panels;
    std::function<std::unique_ptr<ActiveDisplayService>(AppSettings&)> activeDisplay;
    // Comes after both the model and the panels, as it takes the two of them.
    std::function<std::unique_ptr<HoverService>(PanelService&, ShelfModelService&, AppSettings&)> hover;
    std::function<std::unique_ptr<SpacesService>()> spaces;
    // The delegate passes a closure that toggles the shelf as pressed.
    std::function<std::unique_ptr<HotKeyService>(AppSettings&, std::function<void()> pressed)> hotKey;
    std::function<std::unique_ptr<MainMenuService>()> mainMenu;
    std::function<std::unique_ptr<StatusItemService>(StatusCallbacks)> statusItem;
    // Asked without making the welcome service, so none is needed just to find out.
    std::function<bool(AppSettings&)> welcomeIsDue;
    std::function<std::unique_ptr<WelcomeService>(ShelfModelService&, AppSettings&)> welcome;
    std::function<std::unique_ptr<SettingsWindowService>(AppSettings&, UpdateService&)> settingsWindow;
    std::function<std::unique_ptr<UpdateService>(const QString& supportDir)> updates;
    // Takes no update service, so it can be called before updates has made one.
    std::function<std::optional<UpdateReminder>()> storedReminder;
    std::function<std::unique_ptr<TelemetryService>(const QString& supportDir, const QString& appVersion)>
        telemetry;
    // Called on first use, by a settings change or by syncLoginItem(), and the result is kept.
    std::function<std::unique_ptr<LoginItemService>()> loginItem;
    std::function<std::unique_ptr<ShellScheduler>()> scheduler;

    static ShellParts standard();
};

}  // namespace vireko
