// What the application delegate asks of each subsystem it starts and wires. Each subsystem implements its
// interface; until it exists, a placeholder that does nothing visible stands in (ShellParts::standard()).
#pragma once

#include "core/model/DisplayStyleChoice.h"
#include "core/display/Geometry.h"
#include "core/model/Preferences.h"
#include "core/model/ShelfItem.h"
#include "core/update/UpdateReminder.h"

#include <QJsonObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vireko {

class AppSettings;
class DesktopSettings;
class ShelfModelAdapter;

// The closures through which the shelf's menu reaches the delegate.
struct ShellCommands {
    std::function<void()> settings;
    std::function<void()> checkForUpdates;
    std::function<void()> feedback;
    std::function<void()> watchFolder;
    std::function<void()> quit;
};

// The callbacks the delegate hands the shelf model; each reaches the other subsystems.
struct ShelfCallbacks {
    std::function<void(const std::vector<ShelfItem>&)> onArrived;
    std::function<void(const ShelfItem&)> onViewed;
    std::function<void(const QString&)> onNotice;
    std::function<void()> onPreviewOpened;
    std::function<void()> onInteractionEnded;
    std::function<void()> onPreviewChange;
    std::function<void()> onPreviewSettled;
    std::function<void()> onCompareChange;
    std::function<std::optional<Rect>(quint32 display)> openDrawerFrame;
    std::function<void(quint32 display)> onPeekTapped;
    std::function<void()> onPeekChanged;
};

// The shelf model: owns the capture engine and everything the shelf shows.
class ShelfModelService {
public:
    virtual ~ShelfModelService() = default;
    virtual void setCommands(ShellCommands commands) = 0;
    virtual ShellCommands commands() const = 0;
    virtual void setCallbacks(ShelfCallbacks callbacks) = 0;
    virtual void applyPreferences(const Preferences& now, const Preferences& old) = 0;
    virtual void startEngine() = 0;
    // Commits a held hide or delete and stops the engine, which writes the store. Synchronous.
    virtual void shutdown() = 0;
    // Whether a shelf shows on some display.
    virtual bool hasOpenScreen() const = 0;
    virtual int newCount() const = 0;
    // Hides items as the shelf's hide command does (held for the undo window where the model holds one).
    virtual void hide(const QStringList& ids) = 0;
    // What a test may ask through the instance socket: a JSON object of the model's state.
    virtual QJsonObject testState() const = 0;
    // The shelf model the panels show; a model without views (in tests) has none.
    virtual ShelfModelAdapter* shelfAdapter() = 0;
};

// One panel per display, and the display style.
class PanelService {
public:
    virtual ~PanelService() = default;
    virtual void syncPanels() = 0;
    virtual void applyDisplayStyle(const DisplayStyleChoice& style) = 0;
    virtual void setCompareKey(qint64 keyCode) = 0;
    virtual void scheduleSettle() = 0;
    virtual std::optional<Rect> openDrawerFrame(quint32 display) const = 0;
    virtual void activeDisplayChanged(std::optional<quint32>) {}
};

class ActiveDisplayService {
public:
    virtual ~ActiveDisplayService() = default;
    virtual void start(bool activeDisplayOnly) = 0;
    virtual void evaluate() = 0;
    // The display the user works on changed (none: not known).
    std::function<void(std::optional<quint32>)> onChange;
};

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

// Reports a change of the current desktop (workspace).
class SpacesService {
public:
    virtual ~SpacesService() = default;
    virtual void start(std::function<void()> onChange) = 0;
};

// The global hot key; it reports a key it cannot take through the settings' hotkeyError.
class HotKeyService {
public:
    virtual ~HotKeyService() = default;
    virtual void registerHotKey(qint64 keyCode, qint64 modifiers) = 0;
};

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

class WelcomeService {
public:
    virtual ~WelcomeService() = default;
    virtual void show() = 0;
    virtual void close() = 0;
    std::function<void()> onClose;
};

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

class UpdateService {
public:
    virtual ~UpdateService() = default;
    virtual void checkIfDue(bool enabled) = 0;
    virtual void checkNow() = 0;
    virtual void showWaiting() = 0;
    virtual std::optional<UpdateReminder> reminder() const = 0;
    std::function<void()> onReminderChanged;
    // A check ended (or was cancelled), or a manual check opened the website instead.
    std::function<void()> onChecked;
};

class TelemetryService {
public:
    virtual ~TelemetryService() = default;
    virtual void setEnabled(bool enabled) = 0;
    virtual void arrived(const std::vector<ShelfItem>& items) = 0;
    virtual void viewed(const ShelfItem& item) = 0;
};

// Starting with the desktop session.
class LoginItemService {
public:
    virtual ~LoginItemService() = default;
    virtual bool isEnabled() const = 0;
    // Nothing on success, else the reason the system gave.
    virtual std::optional<QString> setEnabled(bool enabled) = 0;
};

// Repeating and one-shot work on the GUI thread, replaceable so that tests can move time.
class ShellScheduler {
public:
    using Id = quint64;
    virtual ~ShellScheduler() = default;
    virtual Id after(double seconds, std::function<void()> work) = 0;
    // Repeats every `seconds`, allowed to run up to `tolerance` seconds late so timers can be bunched.
    virtual Id every(double seconds, double tolerance, std::function<void()> work) = 0;
    virtual void cancel(Id id) = 0;
};

// How the delegate makes each subsystem. standard() holds the ones this program runs with.
struct ShellParts {
    std::function<std::unique_ptr<ShelfModelService>(AppSettings&)> model;
    std::function<std::unique_ptr<PanelService>(ShelfModelService&, AppSettings&)> panels;
    std::function<std::unique_ptr<ActiveDisplayService>(AppSettings&)> activeDisplay;
    std::function<std::unique_ptr<HoverService>(PanelService&, ShelfModelService&, AppSettings&)> hover;
    std::function<std::unique_ptr<SpacesService>()> spaces;
    std::function<std::unique_ptr<HotKeyService>(AppSettings&, std::function<void()> pressed)> hotKey;
    std::function<std::unique_ptr<MainMenuService>()> mainMenu;
    std::function<std::unique_ptr<StatusItemService>(StatusCallbacks)> statusItem;
    std::function<bool(AppSettings&)> welcomeIsDue;
    std::function<std::unique_ptr<WelcomeService>(ShelfModelService&, AppSettings&)> welcome;
    std::function<std::unique_ptr<SettingsWindowService>(AppSettings&, UpdateService&)> settingsWindow;
    std::function<std::unique_ptr<UpdateService>(const QString& supportDir)> updates;
    std::function<std::optional<UpdateReminder>()> storedReminder;
    std::function<std::unique_ptr<TelemetryService>(const QString& supportDir, const QString& appVersion)>
        telemetry;
    std::function<std::unique_ptr<LoginItemService>()> loginItem;
    std::function<std::unique_ptr<ShellScheduler>()> scheduler;

    static ShellParts standard();
};

}  // namespace vireko
