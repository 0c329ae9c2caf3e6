// The application delegate's start-up steps, in order, and what it does on reopen, on the user's commands, on
// quit and on SIGTERM. The subsystems it runs are made in AppComposition.cpp, settings changes routed in
// SettingsRouting.cpp.
#include "app/shell/AppDelegate.h"

#include "app/canvas/Canvas.h"
#include "app/canvas/DesktopSettings.h"
#include "app/platform/AppActivation.h"
#include "app/platform/FeedbackMail.h"
#include "app/platform/ScreenWatcher.h"
#include "app/platform/TermSignal.h"
#include "app/settings/SettingsAdapter.h"
#include "core/engine/EngineConfig.h"
#include "core/motion/Motion.h"
#include "core/update/InstallScript.h"

#include <unistd.h>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>

namespace vireko {

AppDelegate::AppDelegate(UserDefaults& defaults, ShellParts parts, Env::Environment env)
    : parts_(std::move(parts)),
      env_(std::move(env)),
      settings_(defaults, env_),
      adapter_(std::make_unique<SettingsAdapter>(settings_)),
      enginePrefs_(settings_.prefs())
{
    exitProcess = [](int status) { ::_exit(status); };
}

AppDelegate::~AppDelegate()
{
    // Motion must not read the desktop settings once they are gone.
    if (desktop_) Motion::setSystemSettings(nullptr);
    settings_.onChange = nullptr;
    if (scheduler_) {
        if (retentionTask_) scheduler_->cancel(retentionTask_);
        if (updateTimer_) scheduler_->cancel(updateTimer_);
    }
}

QString AppDelegate::supportDir() const
{
    return EngineConfig::make(settings_.prefs(), env_).paths.supportDir;
}

void AppDelegate::didFinishLaunching()
{
    QPointer<AppDelegate> weak(this);

    // 1. There is no Dock here: the program has no main window and outlives its last window.
    QCoreApplication* app = QCoreApplication::instance();
    if (auto* gui = qobject_cast<QGuiApplication*>(app)) gui->setQuitOnLastWindowClosed(false);

    // The desktop's reduce-motion and contrast settings feed every animation and colour; a change redraws
    // whatever canvases are showing.
    desktop_ = std::make_unique<DesktopSettings>();
    Motion::setSystemSettings(desktop_.get());
    connect(desktop_.get(), &DesktopSettings::changed, this, [] {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* canvas = qobject_cast<Canvas*>(widget)) canvas->update();
    });
    desktop_->start();

    // 2. The main menu's commands.
    mainMenu_ = parts_.mainMenu();
    mainMenu_->install({[weak] {
                            if (weak) weak->showPreferences();
                        },
                        [weak] {
                            if (weak) weak->showAbout();
                        },
                        [weak] {
                            if (weak) weak->checkForUpdates();
                        },
                        [] { QCoreApplication::quit(); }});

    // 3. The login item as the desktop has it; no change handler sees a correction made here.
    syncLoginItem();

    // 4. What the engine is handed.
    enginePrefs_ = settings_.prefs();

    // 5. The compare key of the panels (handed to them when they are made).
    compareKey_ = settings_.prefs().compareKeyCode;
    if (panels_) panels_->setCompareKey(compareKey_);

    // 6. Every later change is routed.
    settings_.onChange = [weak](const Preferences& now, const Preferences& old) {
        if (weak) weak->settingsChanged(now, old);
    };

    // 7. The shelf model and its commands.
    model().setCommands({[weak] {
                             if (weak) weak->openSettings(std::nullopt);
                         },
                         [weak] {
                             if (weak) weak->updates().checkNow();
                         },
                         [] { FeedbackMail::send(Feedback::defaultSubject, {}); },
                         [weak] {
                             if (weak) weak->watchFolder();
                         },
                         [] { QCoreApplication::quit(); }});

    // 8. Its callbacks, each reaching the subsystem it concerns.
    model().setCallbacks(shelfCallbacks());

    // 9–12. Panels, the active display, hover and the desktop watcher.
    panels().syncPanels();
    activeDisplay().start(settings_.prefs().activeDisplayOnly);
    hover().start();
    wireShelfWindows();
    spaces().start([weak] {
        if (weak) weak->screensChanged();
    });

    // 13. The global hot key.
    registerHotKey();

    // 14. The tray icon, when wanted.
    statusItem().setVisible(settings_.prefs().showInMenuBar);

    // 15. From here on the engine captures and publishes.
    model().startEngine();

    // 16. Screens coming and going, resized, and their work areas changing.
    if (qobject_cast<QGuiApplication*>(app)) {
        const auto resync = [weak] {
            if (weak) weak->screensChanged();
        };
        new ScreenWatcher(resync, this);
    }

    // 17. SIGTERM, read on this thread.
    termSource_ = std::make_unique<TermSignal>([weak] {
        if (weak) {
            weak->terminateFromSignal();
        } else {
            ::_exit(0);
        }
    });

    // 18. The welcome window on first run.
    if (parts_.welcomeIsDue(settings_)) {
        if (welcome_) welcome_->close();
        welcome_ = parts_.welcome(model(), settings_);
        if (welcome_) {
            welcome_->onClose = [weak] {
                if (weak)
                    QMetaObject::invokeMethod(
                        weak.data(),
                        [weak] {
                            if (weak) weak->welcome_.reset();
                        },
                        Qt::QueuedConnection);
            };
            welcome_->show();
        }
    }

    // 19. Update checks. A swap the install script had to undo left a status that is reported now, not when
    // the updater is first needed (automatic checks may be off).
    if (QFileInfo::exists(InstallScript::statusPath(InstallScript::workDir(supportDir())))) updates();
    scheduleUpdateChecks();

    // 20. Telemetry, when the user allows it.
    telemetry().setEnabled(settings_.prefs().shareUsage);
}

void AppDelegate::willTerminate()
{
    if (preferences_) preferences_->saveFrame();
    if (model_) model_->shutdown();
}

void AppDelegate::terminateFromSignal()
{
    willTerminate();
    exitProcess(0);
}

void AppDelegate::reopen()
{
    if (welcome_) {
        welcome_->show();
        return;
    }
    openSettings(std::nullopt);
}

void AppDelegate::checkForUpdates()
{
    updates().checkNow();
}

void AppDelegate::screensChanged()
{
    panels().syncPanels();
    activeDisplay().start(settings_.prefs().activeDisplayOnly);
    // An open shelf closes: the screen or desktop it was opened on is not the one in front any more.
    hover().displaysChanged();
}

void AppDelegate::openSettings(std::optional<Pane> pane)
{
    hover().suspend();
    syncLoginItem();
    preferences().show(pane);
}

void AppDelegate::watchFolder()
{
    hover().suspend();
    if (!chooseFolder) return;
    // The application the user came from gets the focus back, whether a folder was chosen or not.
    std::optional<AppActivation::Window> cameFrom;
    if (activation && !activation->isActive()) cameFrom = activation->frontmost();
    if (const std::optional<QString> path = chooseFolder(QStringLiteral("Watch Folder")))
        settings_.addWatchedFolder(*path);
    if (cameFrom && activation) activation->returnTo(*cameFrom);
}

void AppDelegate::toggleShelf()
{
    if (settings_.prefs().activeDisplayOnly) activeDisplay().evaluate();
    hover().hotkeyPressed();
}

void AppDelegate::showShelf()
{
    if (!model().hasOpenScreen()) toggleShelf();
}

}  // namespace vireko
