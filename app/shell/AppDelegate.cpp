// The application delegate: start-up order, settings routing, reopen, quit and SIGTERM.
#include "app/shell/AppDelegate.h"

#include "app/canvas/Canvas.h"
#include "app/canvas/DesktopSettings.h"
#include "app/panel/HoverDetector.h"
#include "app/panel/PanelController.h"
#include "app/platform/AppActivation.h"
#include "app/platform/FeedbackMail.h"
#include "app/platform/ScreenWatcher.h"
#include "app/platform/TermSignal.h"
#include "app/settings/SettingsAdapter.h"
#include "app/shelf/ShelfModelAdapter.h"
#include "app/shelf/ShelfModelHost.h"
#include "core/engine/EngineConfig.h"
#include "core/model/EngineHold.h"
#include "core/motion/Motion.h"
#include "core/update/InstallScript.h"

#include <unistd.h>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace vireko {

namespace {

const QString loginItemRefused = QStringLiteral("The system did not allow it: ");

}  // namespace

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
    ShelfCallbacks callbacks;
    callbacks.onArrived = [weak](const std::vector<ShelfItem>& items) {
        if (weak) weak->telemetry().arrived(items);
    };
    callbacks.onViewed = [weak](const ShelfItem& item) {
        if (weak) weak->telemetry().viewed(item);
    };
    callbacks.onNotice = [weak](const QString& text) {
        if (weak) weak->statusItem().tell(text);
    };
    callbacks.onPreviewOpened = [weak] {
        if (weak) weak->hover().suspend();
    };
    callbacks.onInteractionEnded = [weak] {
        if (!weak) return;
        weak->hover().tick();
        weak->panels().scheduleSettle();
    };
    callbacks.onPreviewChange = [weak] {
        if (!weak) return;
        weak->hover().updateKeyPanel();
        weak->panels().scheduleSettle();
    };
    callbacks.onPreviewSettled = [weak] {
        if (weak) weak->hover().tick();
    };
    callbacks.onCompareChange = [weak] {
        if (!weak) return;
        weak->hover().updateKeyPanel();
        QMetaObject::invokeMethod(
            weak.data(),
            [weak] {
                if (weak) weak->hover().tick();
            },
            Qt::QueuedConnection);
        weak->panels().scheduleSettle();
    };
    callbacks.openDrawerFrame = [weak](quint32 display) -> std::optional<Rect> {
        if (!weak) return std::nullopt;
        return weak->panels().openDrawerFrame(display);
    };
    callbacks.onPeekTapped = [weak](quint32 display) {
        if (weak) weak->hover().peekTapped(display);
    };
    callbacks.onPeekChanged = [weak] {
        if (weak) weak->hover().tick();
    };
    model().setCallbacks(std::move(callbacks));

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

void AppDelegate::wireShelfWindows()
{
    auto* host = dynamic_cast<ShelfModelHost*>(&model());
    auto* controller = dynamic_cast<PanelController*>(&panels());
    if (!host || !controller) return;
    // The shelf model outlives the panels and the hover detector, so these references stay good.
    CompareController& compare = host->compare();
    PreviewController& preview = host->adapter().preview();
    controller->extraHoverRects = [&compare](const Rect& drawer) {
        const QList<Rect> rects = compare.hoverRects(drawer);
        return std::vector<Rect>(rects.begin(), rects.end());
    };
    controller->stack().covers.push_back([&compare] { return PanelStack::shown({compare.panel()}); });
    if (auto* detector = dynamic_cast<HoverDetector*>(&hover()))
        detector->previewShowing = [&preview, &compare] { return preview.isOpen() || compare.isPanelVisible(); };
}

void AppDelegate::willTerminate()
{
    if (preferences_) preferences_->saveFrame();
    if (model_) model_->shutdown();
}

void AppDelegate::terminateFromSignal()
{
    if (preferences_) preferences_->saveFrame();
    if (model_) model_->shutdown();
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

void AppDelegate::syncLoginItem()
{
    if (!loginItem_) loginItem_ = parts_.loginItem();
    const bool enabled = loginItem_->isEnabled();
    if (enabled) settings_.setLaunchAtLoginError(std::nullopt);
    if (enabled != settings_.prefs().launchAtLogin) {
        syncingLoginItem_ = true;
        settings_.edit([enabled](Preferences& p) { p.launchAtLogin = enabled; });
        syncingLoginItem_ = false;
    }
}

void AppDelegate::scheduleUpdateChecks()
{
    if (settings_.prefs().autoCheckUpdates) {
        updates().checkIfDue(true);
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

void AppDelegate::toggleShelf()
{
    if (settings_.prefs().activeDisplayOnly) activeDisplay().evaluate();
    hover().hotkeyPressed();
}

void AppDelegate::showShelf()
{
    if (!model().hasOpenScreen()) toggleShelf();
}

void AppDelegate::registerHotKey()
{
    if (!hotKey_) {
        QPointer<AppDelegate> weak(this);
        hotKey_ = parts_.hotKey(settings_, [weak] {
            if (weak) weak->toggleShelf();
        });
    }
    hotKey_->registerHotKey(settings_.prefs().hotkeyKeyCode, settings_.prefs().hotkeyModifiers);
}

ShellScheduler& AppDelegate::scheduler()
{
    if (!scheduler_) scheduler_ = parts_.scheduler();
    return *scheduler_;
}

ShelfModelService& AppDelegate::model()
{
    if (!model_) model_ = parts_.model(settings_);
    return *model_;
}

PanelService& AppDelegate::panels()
{
    if (!panels_) {
        panels_ = parts_.panels(model(), settings_);
        panels_->setCompareKey(compareKey_);
    }
    return *panels_;
}

ActiveDisplayService& AppDelegate::activeDisplay()
{
    if (!activeDisplay_) {
        activeDisplay_ = parts_.activeDisplay(settings_);
        activeDisplay_->onChange = [this](std::optional<quint32> display) { panels().activeDisplayChanged(display); };
    }
    return *activeDisplay_;
}

HoverService& AppDelegate::hover()
{
    if (!hover_) hover_ = parts_.hover(panels(), model(), settings_);
    return *hover_;
}

SpacesService& AppDelegate::spaces()
{
    if (!spaces_) spaces_ = parts_.spaces();
    return *spaces_;
}

StatusItemService& AppDelegate::statusItem()
{
    if (!statusItem_) {
        QPointer<AppDelegate> weak(this);
        StatusCallbacks callbacks;
        callbacks.commands = [weak] { return weak ? weak->model().commands() : ShellCommands{}; };
        callbacks.toggleShelf = [weak] {
            if (weak) weak->toggleShelf();
        };
        callbacks.unread = [weak] { return weak ? weak->model().newCount() : 0; };
        // Asking for the menu does not make the update controller.
        callbacks.updateReminder = [weak]() -> std::optional<UpdateReminder> {
            if (weak && weak->updates_) return weak->updates_->reminder();
            return weak ? weak->parts_.storedReminder() : std::nullopt;
        };
        callbacks.showUpdate = [weak] {
            if (weak) weak->updates().showWaiting();
        };
        statusItem_ = parts_.statusItem(std::move(callbacks));
        // The menu's "Show Shelf (N new)" row follows the count of new items, which moves with the items'
        // seen marks, their hiding and the arrivals.
        if (ShelfModelAdapter* adapter = model().shelfAdapter())
            for (auto signal : {&ShelfModelAdapter::signalUnreadChanged, &ShelfModelAdapter::groupsChanged,
                                &ShelfModelAdapter::unreadCountChanged, &ShelfModelAdapter::versionChanged})
                connect(adapter, signal, this, [weak] {
                    if (weak) weak->statusItem().refreshIcon();
                });
    }
    return *statusItem_;
}

UpdateService& AppDelegate::updates()
{
    if (!updates_) {
        updates_ = parts_.updates(supportDir());
        QPointer<AppDelegate> weak(this);
        updates_->onReminderChanged = [weak] {
            if (weak) weak->statusItem().refreshIcon();
        };
        updates_->onChecked = [weak] {
            if (weak) weak->statusItem().refreshIcon();
        };
    }
    return *updates_;
}

TelemetryService& AppDelegate::telemetry()
{
    if (!telemetry_)
        telemetry_ = parts_.telemetry(supportDir(), Feedback::appVersion(InfoDictionary::main()));
    return *telemetry_;
}

SettingsWindowService& AppDelegate::preferences()
{
    if (!preferences_) {
        preferences_ = parts_.settingsWindow(settings_, updates());
        if (desktop_) preferences_->useDesktopSettings(desktop_.get());
        QPointer<AppDelegate> weak(this);
        preferences_->onClose = [weak] {
            if (weak) weak->applyDeferredToEngine();
        };
    }
    return *preferences_;
}

}  // namespace vireko
