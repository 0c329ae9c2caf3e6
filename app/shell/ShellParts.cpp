// The subsystems this program runs with: every one of them real, each made on what it needs.
#include "app/items/QtItemPorts.h"
#include "app/panel/ActiveDisplayWatcher.h"
#include "app/panel/HoverDetector.h"
#include "app/panel/PanelController.h"
#include "app/platform/AppActivation.h"
#include "app/platform/Autostart.h"
#include "app/platform/DesktopWatcher.h"
#include "app/platform/XcbConnection.h"
#include "app/settings/SettingsAdapter.h"
#include "app/settings/SettingsWindow.h"
#include "app/shelf/ShelfModelHost.h"
#include "app/shell/AppShortcuts.h"
#include "app/shell/HotKeyRegistration.h"
#include "app/shell/QtScheduler.h"
#include "app/shell/ShellParts.h"
#include "app/shell/StatusItem.h"
#include "app/shell/WelcomeController.h"
#include "app/telemetry/TelemetryController.h"
#include "app/update/UpdateController.h"
#include "core/model/DesktopSession.h"
#include "core/model/Feedback.h"
#include "core/model/WelcomeText.h"
#include "core/motion/Motion.h"
#include "core/settings/AppSettings.h"

namespace vireko {

// Fills each factory with a closure that makes the real subsystem; nothing is made until a factory
// is called. Some take the results of others: the panels and the welcome window need the model,
// hover needs the panels, and the settings window needs the updater. Panels and hover also rely on
// what lies behind the interface they are given, so they cannot be paired freely with fakes. An
// unset member would throw std::bad_function_call when called, so a new one in ShellParts needs
// its closure here.
ShellParts ShellParts::standard()
{
    ShellParts parts;

    // Shelf model, fed by the capture engine.
    parts.model = [](AppSettings& settings) {
        // The environment, motion scale and item ports are fetched when the model is made, not
        // when standard() runs.
        return std::make_unique<ShelfModelHost>(settings, Env::process(), Motion::scale(), qtItemPorts());
    };

    // Panels, the active display, hover and the desktop watcher.
    parts.panels = [](ShelfModelService& model, AppSettings& settings) -> std::unique_ptr<PanelService> {
        ShelfModelAdapter* adapter = model.shelfAdapter();
        // A model without views has no adapter; qFatal then ends the program, since the panels
        // have nothing to show.
        if (!adapter) qFatal("The panels are made on the shelf model's adapter");
        return std::make_unique<PanelController>(*adapter, settings, XcbConnection::application());
    };
    // The settings go unused here: whether to follow only the active display comes later, through
    // start().
    parts.activeDisplay = [](AppSettings&) {
        return std::make_unique<ActiveDisplayWatcher>(XcbConnection::application());
    };
    parts.hover = [](PanelService& panels, ShelfModelService&,
                     AppSettings& settings) -> std::unique_ptr<HoverService> {
        auto* controller = dynamic_cast<PanelController*>(&panels);
        if (!controller) qFatal("The hover detector is made on the panel controller");
        return std::make_unique<HoverDetector>(*controller, settings, XcbConnection::application());
    };
    parts.spaces = [] { return std::make_unique<DesktopWatcher>(XcbConnection::application()); };

    // Global hot key, on our own X connection (none on Wayland without XWayland); on a Wayland session
    // through the desktop portal on the session bus.
    parts.hotKey = [](AppSettings& settings, std::function<void()> pressed) {
        std::optional<QDBusConnection> portal;
        // Only this kind of session gets the bus; for the others portal stays empty and the
        // registration has just the X connection.
        if (DesktopSession::kind(Env::process()) == DesktopSession::Kind::xwayland)
            portal = QDBusConnection::sessionBus();
        return std::make_unique<HotKeyRegistration>(settings, std::move(pressed), XcbConnection::application(),
                                                    std::move(portal));
    };

    // Main menu commands and the tray icon.
    parts.mainMenu = [] { return std::make_unique<AppShortcuts>(); };
    parts.statusItem = [](StatusCallbacks callbacks) {
        return std::make_unique<StatusItem>(std::move(callbacks));
    };

    // Welcome window.
    parts.welcomeIsDue = [](AppSettings& settings) { return WelcomeText::isDue(settings.defaults()); };
    parts.welcome = [](ShelfModelService& model, AppSettings& settings) -> std::unique_ptr<WelcomeService> {
        return std::make_unique<WelcomeController>(model, settings, AppActivation::standard());
    };

    // Settings window.
    parts.settingsWindow = [](AppSettings& settings, UpdateService& updates) {
        // The window works on the QObject adapter, so it is handed that and not the settings
        // object itself.
        return std::make_unique<SettingsWindow>(*SettingsAdapter::of(settings), updates,
                                                AppActivation::standard());
    };

    // Updater.
    parts.updates = [](const QString& supportDir) { return UpdateController::make(supportDir); };
    // A static call, so a stored reminder can be read before, or without, an update service.
    parts.storedReminder = [] {
        return UpdateController::storedReminder(UserDefaults::standard(), Feedback::build(InfoDictionary::main()));
    };

    // Telemetry.
    parts.telemetry = [](const QString& supportDir, const QString& appVersion) {
        return TelemetryController::make(supportDir, appVersion);
    };

    // Login item and timers.
    parts.loginItem = [] { return std::make_unique<Autostart>(); };
    // Built on Qt timers, so scheduled work runs only while the event loop is running.
    parts.scheduler = [] { return std::make_unique<QtScheduler>(); };

    return parts;
}

}  // namespace vireko
