// The one place where the subsystems meet: owns the settings, the shelf model and every controller around
// it, runs the start-up order, routes settings changes, and answers reopen, quit and SIGTERM.
#pragma once

#include "app/shell/ShellParts.h"
#include "core/model/Env.h"
#include "core/settings/AppSettings.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace vireko {

class AppActivation;
class DesktopSettings;
class SettingsAdapter;
class TermSignal;

class AppDelegate : public QObject {
    Q_OBJECT
public:
    using Pane = SettingsWindowService::Pane;
    // Asks the user for a folder (prompt, message, start, show hidden); nothing when cancelled.
    using FolderChooser = std::function<std::optional<QString>(const QString& prompt)>;

    // Loads the settings from `defaults` at once.
    AppDelegate(UserDefaults& defaults, ShellParts parts, Env::Environment env = Env::process());
    ~AppDelegate() override;

    // Start-up, in order (see the steps in the source).
    void didFinishLaunching();
    // A normal quit: commits held work and stops the engine.
    void willTerminate();
    // The user started the program again while it runs.
    void reopen();
    // Opens the shelf on the display under the pointer, or closes it: the hot key, the tray's toggle and
    // `vireko --toggle`.
    void toggleShelf();
    // Opens the shelf unless it shows already (`vireko --show`).
    void showShelf();

    // Main-menu actions.
    void showPreferences() { openSettings(std::nullopt); }
    void showAbout() { openSettings(Pane::about); }
    void checkForUpdates();
    // The screens changed, or the current desktop did.
    void screensChanged();

    void openSettings(std::optional<Pane> pane);
    void watchFolder();

    // Settings-change routing.
    void settingsChanged(const Preferences& now, const Preferences& old);
    void applyToEngine(const Preferences& prefs);
    void applyDeferredToEngine();
    void syncLoginItem();
    void scheduleUpdateChecks();
    void registerHotKey();

    // SIGTERM: the shelf model commits and stops, then the process ends with status 0 in every case.
    void terminateFromSignal();

    AppSettings& settings() { return settings_; }
    SettingsAdapter& settingsAdapter() { return *adapter_; }
    const Preferences& enginePrefs() const { return enginePrefs_; }
    bool deferredUpdatePending() const { return retentionTask_ != 0; }
    bool updateTimerRunning() const { return updateTimer_ != 0; }
    QString supportDir() const;

    // Made on first use, in the order the start-up steps first read them.
    ShelfModelService& model();
    PanelService& panels();
    ActiveDisplayService& activeDisplay();
    HoverService& hover();
    SpacesService& spaces();
    StatusItemService& statusItem();
    UpdateService& updates();
    UpdateService* builtUpdates() const { return updates_.get(); }
    TelemetryService& telemetry();
    SettingsWindowService& preferences();
    WelcomeService* welcome() const { return welcome_.get(); }

    FolderChooser chooseFolder;
    // Hands the focus back after our own dialogs; none leaves it where the window manager puts it.
    AppActivation* activation = nullptr;
    // How the process ends after SIGTERM; tests replace it.
    std::function<void(int)> exitProcess;

private:
    ShellScheduler& scheduler();
    // What the shelf model tells the other subsystems.
    ShelfCallbacks shelfCallbacks();
    // What the panels and the hover detector read of the preview and compare windows.
    void wireShelfWindows();

    ShellParts parts_;
    Env::Environment env_;
    AppSettings settings_;
    std::unique_ptr<SettingsAdapter> adapter_;
    std::unique_ptr<ShellScheduler> scheduler_;
    std::unique_ptr<ShelfModelService> model_;
    std::unique_ptr<PanelService> panels_;
    std::unique_ptr<ActiveDisplayService> activeDisplay_;
    std::unique_ptr<HoverService> hover_;
    std::unique_ptr<SpacesService> spaces_;
    std::unique_ptr<SettingsWindowService> preferences_;
    Preferences enginePrefs_;
    qint64 compareKey_ = Preferences::compareKeyDefault;
    ShellScheduler::Id retentionTask_ = 0;
    bool syncingLoginItem_ = false;
    std::unique_ptr<StatusItemService> statusItem_;
    std::unique_ptr<MainMenuService> mainMenu_;
    std::unique_ptr<HotKeyService> hotKey_;
    std::unique_ptr<LoginItemService> loginItem_;
    std::unique_ptr<TermSignal> termSource_;
    std::unique_ptr<DesktopSettings> desktop_;
    std::unique_ptr<UpdateService> updates_;
    ShellScheduler::Id updateTimer_ = 0;
    std::unique_ptr<TelemetryService> telemetry_;
    std::unique_ptr<WelcomeService> welcome_;
};

}  // namespace vireko
