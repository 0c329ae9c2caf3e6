// The subsystems the application delegate runs, each made on first use from the program's parts (in the
// order the start-up steps first read them) and wired to the others it reaches.
#include "app/shell/AppDelegate.h"

#include "app/canvas/DesktopSettings.h"
#include "app/panel/HoverDetector.h"
#include "app/panel/PanelController.h"
#include "app/shelf/ShelfModelAdapter.h"
#include "app/shelf/ShelfModelHost.h"
#include "core/model/Feedback.h"
#include "core/model/InfoDictionary.h"

#include <QCoreApplication>
#include <QPointer>

namespace vireko {

// Builds each subsystem the first time it is asked for: an accessor tests its pointer, has parts_
// make the object when the pointer is empty, and hands out that same object from then on.
// Accessors call each other for what they depend on, so asking for hover() also brings up the
// panels and the shelf model. The callbacks stored here look their targets up when they fire, not
// when they are set. That lets subsystems refer to each other in a circle, as the status item and
// the updates do, without one's creation forcing the other's.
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
        // Start-up stores compareKey_ while panels_ is still null, so the key has to be passed on
        // at the moment the panels are made.
        panels_->setCompareKey(compareKey_);
    }
    return *panels_;
}

ActiveDisplayService& AppDelegate::activeDisplay()
{
    if (!activeDisplay_) {
        activeDisplay_ = parts_.activeDisplay(settings_);
        // Plain `this` is captured because the delegate owns the service that holds the callback.
        // panels() is called anew for each change, so a change that comes before the panels exist
        // makes them.
        activeDisplay_->onChange = [this](std::optional<quint32> display) {
            panels().activeDisplayChanged(display);
        };
    }
    return *activeDisplay_;
}

HoverService& AppDelegate::hover()
{
    // C++ leaves the order of these arguments open, but panels() itself calls model(), so the
    // shelf model is made before the panels either way.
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
        // The callbacks hold a QPointer instead of `this` and test it on each call. With the
        // delegate gone they answer with empty commands, a count of 0 or no reminder.
        QPointer<AppDelegate> weak(this);
        StatusCallbacks callbacks;
        callbacks.commands = [weak] { return weak ? weak->model().commands() : ShellCommands{}; };
        callbacks.toggleShelf = [weak] {
            if (weak) weak->toggleShelf();
        };
        callbacks.unread = [weak] { return weak ? weak->model().newCount() : 0; };
        // Asking for the menu does not make the update controller.
        callbacks.updateReminder = [weak]() -> std::optional<UpdateReminder> {
            // Once the update controller exists its answer is final, even when it has no reminder;
            // the stored reminder is read only while there is no controller.
            if (weak && weak->updates_) return weak->updates_->reminder();
            return weak ? weak->parts_.storedReminder() : std::nullopt;
        };
        // Showing a waiting update does need the controller, so this path makes it if it is
        // missing.
        callbacks.showUpdate = [weak] {
            if (weak) weak->updates().showWaiting();
        };
        // The pointer is set before the signals below are connected: their handler calls
        // statusItem(), which would build a second item if it still found the pointer empty. A
        // model without an adapter gets no connections.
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
        // Both handlers go through statusItem(), which makes the item if needed. Making it does
        // not call updates(), so the two cannot recurse into each other.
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
        // The window takes the update service as an argument, so opening the settings also makes
        // the update controller. desktop_ is set in didFinishLaunching(); a window made before
        // that is left without the desktop settings.
        preferences_ = parts_.settingsWindow(settings_, updates());
        if (desktop_) preferences_->useDesktopSettings(desktop_.get());
        QPointer<AppDelegate> weak(this);
        preferences_->onClose = [weak] {
            if (weak) weak->applyDeferredToEngine();
        };
    }
    return *preferences_;
}

void AppDelegate::wireShelfWindows()
{
    auto* host = dynamic_cast<ShelfModelHost*>(&model());
    auto* controller = dynamic_cast<PanelController*>(&panels());
    // The hooks below exist on the concrete classes, not on the service interfaces. With another
    // implementation of either service, such as EngineHost as the model, nothing is wired.
    if (!host || !controller) return;
    // The shelf model outlives the panels and the hover detector, so these references stay good.
    CompareController& compare = host->compare();
    PreviewController& preview = host->adapter().preview();
    controller->extraHoverRects = [&compare](const Rect& drawer) {
        const QList<Rect> rects = compare.hoverRects(drawer);
        return std::vector<Rect>(rects.begin(), rects.end());
    };
    // This appends to the list instead of replacing an entry, so a second call of
    // wireShelfWindows() would register the compare panel twice.
    controller->stack().covers.push_back([&compare] { return PanelStack::shown({compare.panel()}); });
    if (auto* detector = dynamic_cast<HoverDetector*>(&hover()))
        detector->previewShowing = [&preview, &compare] {
            return preview.isOpen() || compare.isPanelVisible();
        };
}

ShelfCallbacks AppDelegate::shelfCallbacks()
{
    // The model receives these callbacks at start-up before the panels and the hover service are
    // made, which is why each one goes through an accessor instead of keeping a reference.
    QPointer<AppDelegate> weak(this);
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
        // The tick is queued, so it runs from the event loop after the compare change has been
        // handled. The order is updateKeyPanel(), scheduleSettle(), then tick(). The pointer is
        // tested again because the delegate may be gone by then.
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
    return callbacks;
}

}  // namespace vireko
