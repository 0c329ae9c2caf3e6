/*
 * Builds the shelf model on Qt-backed ports and translates in both directions. Wheel events go in
 * as plain scroll values, with an end of touch scrolling supplied by a timer, and the model's
 * field changes come out as Qt signals. The model holds plain pointers to ports owned here or by
 * the caller, so it is made after them and destroyed before them.
 */
#include "app/shelf/ShelfModelAdapter.h"

#include "app/platform/ScreenIds.h"
#include "app/shelf/ShelfMenuPopup.h"
#include "core/shelf/CoreEngine.h"

#include <QWheelEvent>

namespace vireko {

ShelfModelAdapter::ShelfModelAdapter(SettingsPort& settings, Env::Environment env, double motionScale,
                                     ItemViewPorts items, QObject* parent, EngineFactory makeEngine)
    : QObject(parent)
{
    // An empty factory is a wiring mistake that ends the program here, before anything is built on
    // it.
    if (!items.makeDragOut) qFatal("The shelf model's adapter is made with the item views' drag out");
    // The model does not exist yet; the callback looks it up through `this` when a drag ends, so
    // no drag may end before the constructor has made it.
    dragOut_ = items.makeDragOut([this] { model_->dragOutEnded(); });
    // The key code is read from the settings at each call, so a changed preference applies without
    // rebuilding the host. The settings object must therefore outlive this adapter.
    preview_ = std::make_unique<PreviewHost>(
        scheduler_, motionScale, [&settings] { return int(settings.prefs().compareKeyCode); },
        [this](const QUrl& url) { workspace_.open(url); }, &ScreenIds::screenOfDisplay);
    compare_ = std::make_unique<CompareController>(scheduler_, clock_);
    comparePort_ = std::make_unique<CompareControllerPort>(*compare_, &ScreenIds::screenOfDisplay);
    ShelfPorts ports;
    // Only the default engine gets the executor that brings its callbacks to this object's thread;
    // a factory passed in has to arrange its own.
    ports.makeEngine = makeEngine ? std::move(makeEngine) : CoreEngine::factory(guiExecutor(this));
    ports.clock = &clock_;
    ports.scheduler = &scheduler_;
    ports.preview = &preview_->controller();
    ports.compare = comparePort_.get();
    ports.tips = &tipsPort_;
    ports.dragOut = dragOut_.get();
    ports.anchors = &items.anchors;
    ports.pointer = &pointer_;
    ports.workspace = &workspace_;
    ports.clipboard = &clipboard_;
    ports.animator = &animator_;
    ports.settings = &settings;
    model_ = std::make_unique<ShelfModel>(std::move(ports), std::move(env), motionScale);
    // The callbacks are set once the model exists, so changes made within its constructor emit no
    // signals.
    model_->onChange = [this](ShelfModel::Field field) { changed(field); };
    tips_.canShow = [this](std::uint32_t display) { return model_->tipsMayShow(display); };
    preview_->controller().onKey = [this](ShelfKey key) { model_->handle(key); };
    liftTimer_.setSingleShot(true);
    liftTimer_.setInterval(liftQuietMs);
    connect(&liftTimer_, &QTimer::timeout, this, &ShelfModelAdapter::lift);
}

ShelfModelAdapter::~ShelfModelAdapter()
{
    // Changes made while the model is torn down must not emit signals from an adapter that is
    // itself being destroyed. The explicit reset ends the model while the ports it points to are
    // still alive.
    model_->onChange = nullptr;
    model_.reset();
}

ScrollEvent ShelfModelAdapter::scrollEvent(QPoint pixelDelta, QPoint angleDelta, double timestamp)
{
    // Pixel deltas win when an event carries both kinds. An event with neither falls through and
    // becomes a wheel scroll of zero lines.
    if (!pixelDelta.isNull())
        return ScrollEvent{
            double(pixelDelta.x()), double(pixelDelta.y()), true, ScrollEvent::changed, 0, timestamp};
    // A notch is 120 eighths of a degree: one line.
    return ScrollEvent{angleDelta.x() / 120.0, angleDelta.y() / 120.0, false, 0, 0, timestamp};
}

bool ShelfModelAdapter::wheel(const QWheelEvent& event, ShelfModel::Display display)
{
    // Qt's timestamps are in milliseconds, the model's scroll events in seconds.
    const ScrollEvent scroll =
        scrollEvent(event.pixelDelta(), event.angleDelta(), event.timestamp() / 1000.0);
    const bool taken = model_->scrollWheel(scroll, display);
    if (scroll.precise) {
        // Touch scrolling that moves to another display ends on the old one at once, or the model
        // would never hear of its end there.
        if (touching_ && touching_ != display) lift();
        touching_ = display;
        // Each touch event restarts the wait, so the end comes 100 ms after the last one. This
        // happens even when the model did not take the event.
        liftTimer_.start();
    }
    return taken;
}

void ShelfModelAdapter::showShelfMenu(const std::optional<QRect>& control)
{
    ShelfMenuPopup::show(*model_, model_->shelfMenu(), control);
}

void ShelfModelAdapter::showProjectMenu(const std::optional<QRect>& control)
{
    ShelfMenuPopup::show(*model_, model_->projectMenu(), control);
}

void ShelfModelAdapter::showFilterMenu(const std::optional<QRect>& control)
{
    ShelfMenuPopup::show(*model_, model_->filterMenu(), control);
}

void ShelfModelAdapter::lift()
{
    // The timer may still be running when wheel() calls this on a change of display.
    liftTimer_.stop();
    if (!touching_) return;
    // The display is copied and cleared before the model is called, so a nested lift() finds
    // nothing to end and the end is sent once.
    const ShelfModel::Display display = *touching_;
    touching_.reset();
    model_->scrollWheel(ScrollEvent{0, 0, true, ScrollEvent::ended, 0, 0}, display);
}

void ShelfModelAdapter::changed(ShelfModel::Field field)
{
    using F = ShelfModel::Field;
    // Signals are emitted directly from the model's change callback, so directly connected slots
    // run before the model continues. There is no default case: a new field needs its own case
    // here, or its changes reach nobody.
    switch (field) {
        case F::groups:
            Q_EMIT groupsChanged();
            break;
        case F::unreadCount:
            Q_EMIT unreadCountChanged();
            break;
        case F::filter:
            Q_EMIT filterChanged();
            break;
        case F::signalUnread:
            Q_EMIT signalUnreadChanged();
            break;
        case F::arrivalTick:
            Q_EMIT arrivalTickChanged();
            break;
        case F::peekHovered:
            Q_EMIT peekHoveredChanged();
            break;
        case F::version:
            Q_EMIT versionChanged();
            break;
        case F::layouts:
            Q_EMIT layoutsChanged();
            break;
        case F::openScreen:
            Q_EMIT openScreenChanged();
            break;
        case F::drawerDisplays:
            Q_EMIT drawerDisplaysChanged();
            break;
        case F::selectedSessionID:
            Q_EMIT selectedSessionIDChanged();
            break;
        case F::selectedItemID:
            Q_EMIT selectedItemIDChanged();
            break;
        case F::layoutChoice:
            Q_EMIT layoutChoiceChanged();
            break;
        case F::signal:
            Q_EMIT signalChanged();
            break;
        case F::glowStrength:
            Q_EMIT glowStrengthChanged();
            break;
        case F::glowPulses:
            Q_EMIT glowPulsesChanged();
            break;
        case F::pillPreview:
            Q_EMIT pillPreviewChanged();
            break;
        case F::pillPile:
            Q_EMIT pillPileChanged();
            break;
        case F::styleSunk:
            Q_EMIT styleSunkChanged();
            break;
        case F::stylePulseTick:
            Q_EMIT stylePulseTickChanged();
            break;
        case F::pendingUndo:
            Q_EMIT pendingUndoChanged();
            break;
        case F::collapsed:
            Q_EMIT collapsedChanged();
            break;
        case F::fan:
            Q_EMIT fanChanged();
            break;
        case F::hoverFrozen:
            Q_EMIT hoverFrozenChanged();
            break;
        case F::claudeFound:
            Q_EMIT claudeFoundChanged();
            break;
        case F::watchesFolders:
            Q_EMIT watchesFoldersChanged();
            break;
        case F::railSidebar:
            Q_EMIT railSidebarChanged();
            break;
    }
}

}  // namespace vireko
