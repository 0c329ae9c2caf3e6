// How the application delegate routes a change of the settings: to the engine (a change that drops items
// waits until the user stops changing it), the panels, the hot key, the login item, the tray, the update
// checks and telemetry.
#include "app/shell/AppDelegate.h"

#include "core/model/EngineHold.h"

#include <QPointer>

namespace vireko {

namespace {

// Compares new preferences with old ones and passes the differences to the subsystems they
// concern. The engine has its own record, enginePrefs_, of what it was last given, because it may
// lag behind the settings while a change is held. The login item and the hot key are made at first
// use and kept. A timer id of 0 means that no timer is pending.
const QString loginItemRefused = QStringLiteral("The system did not allow it: ");

}  // namespace

void AppDelegate::settingsChanged(const Preferences& now, const Preferences& old)
{
    applyToEngine(now);
    if (!(now.displayStyle == old.displayStyle)) panels().applyDisplayStyle(now.displayStyle);
    if (now.activeDisplayOnly != old.activeDisplayOnly) {
        activeDisplay().start(now.activeDisplayOnly);
        panels().syncPanels();
    }
    compareKey_ = now.compareKeyCode;
    panels().setCompareKey(compareKey_);
    if (now.hotkeyKeyCode != old.hotkeyKeyCode || now.hotkeyModifiers != old.hotkeyModifiers)
        registerHotKey();
    // A value that syncLoginItem() has just read from the system must not be written back to it.
    if (now.launchAtLogin != old.launchAtLogin && !syncingLoginItem_) {
        if (!loginItem_) loginItem_ = parts_.loginItem();
        const std::optional<QString> error = loginItem_->setEnabled(now.launchAtLogin);
        // There is no approval step here: success clears the message.
        settings_.setLaunchAtLoginError(error ? std::optional<QString>(loginItemRefused + *error)
                                              : std::nullopt);
    }
    if (now.showInMenuBar != old.showInMenuBar) statusItem().setVisible(now.showInMenuBar);
    if (now.autoCheckUpdates != old.autoCheckUpdates) scheduleUpdateChecks();
    if (now.shareUsage != old.shareUsage) telemetry().setEnabled(now.shareUsage);
}

// Each call drops the pending timer, so the wait starts over with every change. What stage() lets
// through goes to the engine now; the rest follows when the timer fires.
void AppDelegate::applyToEngine(const Preferences& prefs)
{
    if (retentionTask_) {
        scheduler().cancel(retentionTask_);
        retentionTask_ = 0;
    }
    const EngineHold hold = EngineHold::stage(prefs, enginePrefs_);
    if (hold.held) {
        QPointer<AppDelegate> weak(this);
        retentionTask_ = scheduler().after(EngineHold::holdSeconds, [weak] {
            if (!weak) return;
            // This one-shot has fired, so its id is forgotten before applyDeferredToEngine() would
            // cancel it.
            weak->retentionTask_ = 0;
            weak->applyDeferredToEngine();
        });
    }
    if (!(hold.staged == enginePrefs_)) {
        const Preferences old = enginePrefs_;
        enginePrefs_ = hold.staged;
        model().applyPreferences(hold.staged, old);
    }
}

// Reads the settings afresh instead of the values seen when the timer was set, and ends a wait
// that is still running. If the user has gone back to what the engine already has, nothing is
// sent.
void AppDelegate::applyDeferredToEngine()
{
    if (retentionTask_) {
        scheduler().cancel(retentionTask_);
        retentionTask_ = 0;
    }
    if (!(settings_.prefs() == enginePrefs_)) {
        const Preferences old = enginePrefs_;
        enginePrefs_ = settings_.prefs();
        model().applyPreferences(enginePrefs_, old);
    }
}

// The system's state wins: a login item switched outside the program changes the preference, not
// the reverse.
void AppDelegate::syncLoginItem()
{
    if (!loginItem_) loginItem_ = parts_.loginItem();
    const bool enabled = loginItem_->isEnabled();
    if (enabled) settings_.setLaunchAtLoginError(std::nullopt);
    if (enabled != settings_.prefs().launchAtLogin) {
        // The flag covers only reports that arrive before edit() returns.
        syncingLoginItem_ = true;
        settings_.edit([enabled](Preferences& p) { p.launchAtLogin = enabled; });
        syncingLoginItem_ = false;
    }
}

void AppDelegate::scheduleUpdateChecks()
{
    if (settings_.prefs().autoCheckUpdates) {
        updates().checkIfDue(true);
        // A repeated call checks at once but keeps the hourly timer already running.
        if (!updateTimer_) {
            QPointer<AppDelegate> weak(this);
            updateTimer_ = scheduler().every(3600.0, 600.0, [weak] {
                if (weak) weak->updates().checkIfDue(true);
            });
        }
    } else if (updateTimer_) {
        scheduler().cancel(updateTimer_);
        updateTimer_ = 0;
    }
}

void AppDelegate::registerHotKey()
{
    // Made once with its closure; later calls only register the current key and modifiers on it.
    if (!hotKey_) {
        QPointer<AppDelegate> weak(this);
        hotKey_ = parts_.hotKey(settings_, [weak] {
            if (weak) weak->toggleShelf();
        });
    }
    hotKey_->registerHotKey(settings_.prefs().hotkeyKeyCode, settings_.prefs().hotkeyModifiers);
}

}  // namespace vireko
