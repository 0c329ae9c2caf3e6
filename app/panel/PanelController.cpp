// Panels per screen, their fades and pass-through, the hover questions and the display-style change.
#include "app/panel/PanelController.h"

#include "app/canvas/AnimationScope.h"
#include "app/drawer/ChipButton.h"
#include "app/drawer/HideToast.h"
#include "app/drawer/ShelfHeader.h"
#include "app/drawer/ShelfView.h"
#include "app/items/DragLift.h"
#include "app/items/ItemAnchors.h"
#include "app/items/ShelfArrangements.h"
#include "app/platform/CompositorWatcher.h"
#include "app/platform/ScreenIds.h"
#include "app/platform/WindowShape.h"
#include "app/platform/ScreenSpace.h"
#include "app/shelf/QtShelfPorts.h"
#include "app/shelf/ShelfModelAdapter.h"
#include "core/display/DrawerSize.h"
#include "core/display/PanelPlan.h"
#include "core/display/ShelfLayoutKind.h"
#include "core/motion/Motion.h"
#include "core/settings/AppSettings.h"

#include <QCursor>
#include <QGuiApplication>
#include <QJsonArray>
#include <QScreen>
#include <cmath>
#include <xcb/xproto.h>

namespace vireko {

namespace {

double uptime()
{
    return MonotonicClock().now();
}

// Searches depth first, the node itself before its children, and returns the first match or null.
template <typename T>
const T* findNode(const Node& node)
{
    if (const auto* found = dynamic_cast<const T*>(&node)) return found;
    for (const auto& child : node.children())
        if (const T* found = findNode<T>(*child)) return found;
    return nullptr;
}

// The pixel a y-up pointer position (a pixel's centre) names, in Qt's logical coordinates.
QPoint pixelAt(const Point& p)
{
    const QPointF at = ScreenSpace::pointToQt(p);
    // Rounded down and not towards zero, because screens left of or above the primary one have
    // negative coordinates: -0.5 belongs to pixel -1, not 0.
    return QPoint(int(std::floor(at.x())), int(std::floor(at.y())));
}

QJsonArray rectJson(const QRectF& r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

QRect qtFrame(const Rect& r)
{
    // The smallest whole-pixel rectangle that holds the given one, so no edge is cut off: x 10.4
    // with width 20.2 becomes x 10 with width 21.
    return ScreenSpace::toQt(r).toAlignedRect();
}

}  // namespace

// Only wires things together; the panels are made by syncPanels(). Model signals lead to
// refreshViews(), which repaints from the model's state, while changes of screens, style or active
// display have to go through syncPanels().
PanelController::PanelController(ShelfModelAdapter& model, AppSettings& settings, XcbConnection* x)
    : adapter_(model),
      settings_(settings),
      x_(x),
      compositor_(new CompositorWatcher(QGuiApplication::platformName() == QLatin1String("xcb") ? x : nullptr, this)),
      styleChange_(settings.prefs().displayStyle)
{
    // A compositor that leaves or arrives while we run changes how every panel keeps its transparent parts.
    connect(compositor_, &CompositorWatcher::runningChanged, this, [this](bool running) {
        for (auto& [id, panel] : panels_) panel->setCompositor(running);
    });
    settleTimer_.setSingleShot(true);
    connect(&settleTimer_, &QTimer::timeout, this, &PanelController::syncPanels);
    styleTimer_.setSingleShot(true);
    connect(&styleTimer_, &QTimer::timeout, this, [this] {
        // The generation noted when the leave began is handed back, so that the answer can be
        // matched to the change it belongs to.
        runStyleAction(styleChange_.leaveEnded(styleTimerGeneration_));
    });
    compareKey_ = int(settings.prefs().compareKeyCode);
    if (x_ && QGuiApplication::platformName() == QLatin1String("xcb")) stack_.followRestacks();
    // Every value a shelf view reads.
    for (auto signal : {&ShelfModelAdapter::layoutsChanged, &ShelfModelAdapter::openScreenChanged,
                        &ShelfModelAdapter::drawerDisplaysChanged, &ShelfModelAdapter::signalUnreadChanged,
                        &ShelfModelAdapter::arrivalTickChanged, &ShelfModelAdapter::peekHoveredChanged,
                        &ShelfModelAdapter::layoutChoiceChanged, &ShelfModelAdapter::signalChanged,
                        &ShelfModelAdapter::glowStrengthChanged, &ShelfModelAdapter::glowPulsesChanged,
                        &ShelfModelAdapter::pillPreviewChanged, &ShelfModelAdapter::pillPileChanged,
                        &ShelfModelAdapter::styleSunkChanged, &ShelfModelAdapter::stylePulseTickChanged,
                        &ShelfModelAdapter::pendingUndoChanged, &ShelfModelAdapter::groupsChanged,
                        &ShelfModelAdapter::filterChanged, &ShelfModelAdapter::claudeFoundChanged,
                        &ShelfModelAdapter::watchesFoldersChanged})
        connect(&adapter_, signal, this, &PanelController::refreshViews);

    // A drag-out runs while the dragged card is lifted.
    dragOutActive = [] { return DragLift::shared().liftedID().has_value(); };
    // The preview lowers the panels for its zoom and stays above them while it shows; the pointer over it
    // counts as inside the open shelf.
    PreviewHost& preview = adapter_.previewHost();
    preview.setPanels(&stack_);
    stack_.covers.push_back([&preview] { return PanelStack::shown(preview.panel().shelfCovers()); });
}

PanelController::~PanelController()
{
    // The preview host belongs to the adapter and was given a pointer to our stack, which is about
    // to go.
    adapter_.previewHost().setPanels(nullptr);
    // The views' tip anchors go before the panels that hold them.
    views_.clear();
    panels_.clear();
}

std::vector<PanelController::Screen> PanelController::qtScreens(XcbConnection* x)
{
    std::vector<Screen> found;
    for (QScreen* screen : QGuiApplication::screens()) {
        // Qt's geometry is logical, so the size is multiplied by the ratio: 1920 x 1080 at 1.5
        // gives 2880 x 1620 pixels.
        const QSize pixels = screen->geometry().size() * screen->devicePixelRatio();
        found.push_back({ScreenIds::displayNumber(*screen, x), ScreenIds::displayKey(*screen), screen->name(),
                         ScreenSpace::fromQt(QRectF(screen->geometry())), ScreenSpace::visibleFrame(*screen),
                         PixelSize{pixels.width(), pixels.height()}, screen == QGuiApplication::primaryScreen()});
    }
    return found;
}

ShelfModel& PanelController::model() const
{
    return adapter_.model();
}

// The places of the open drawer's controls on the screen. The object is empty while no drawer is
// open or its content is not built, and a control that is not there has no entry.
QJsonObject PanelController::controlsTestState() const
{
    QJsonObject state;
    const std::optional<Display> open = model().openScreen();
    const auto view = open ? views_.find(*open) : views_.end();
    if (view == views_.end() || !view->second->content()) return state;
    const DrawerContent& content = *view->second->content();
    if (const Node* capsule = content.toast().capsule())
        if (const auto* undo = findNode<ChipButton>(*capsule))
            state.insert(QStringLiteral("undoButton"), rectJson(ItemAnchors::visibleGlobalRect(*undo)));
    if (const auto* header = findNode<ShelfHeader>(content)) {
        state.insert(QStringLiteral("projectSwitcher"),
                     rectJson(ItemAnchors::visibleGlobalRect(header->projectSwitcher())));
        state.insert(QStringLiteral("filterButton"),
                     rectJson(ItemAnchors::visibleGlobalRect(header->filterButton())));
        state.insert(QStringLiteral("menuButton"),
                     rectJson(ItemAnchors::visibleGlobalRect(header->menuButton())));
    }
    if (const auto frame = openDrawerFrame(*open))
        state.insert(QStringLiteral("drawerFrame"), rectJson(ScreenSpace::toQt(*frame)));
    return state;
}

TipCenter& PanelController::tips()
{
    return adapter_.tips();
}

PanelController::PointerState PanelController::currentPointer() const
{
    PointerState state;
    if (pointer) {
        state = pointer();
    } else {
        const QPoint p = QCursor::pos();
        state = {ScreenSpace::pixelFromQt(p), QGuiApplication::mouseButtons() != Qt::NoButton};
    }
    // The mark holds only at the exact position where it was set; at another position the pointer
    // counts as present again.
    state.away = awayAt_ && state.location == *awayAt_;
    return state;
}

void PanelController::setPanelHover(bool on)
{
    if (on == panelHover_) return;
    panelHover_ = on;
    // The hover regions are worked out in refreshView(), so the switch takes effect through a
    // refresh.
    refreshViews();
}

void PanelController::pointerOver(const NotchPanel& panel, bool over)
{
    if (over) {
        awayAt_.reset();
        return;
    }
    // Under XWayland a pointer that leaves for a Wayland window is over no X window, yet the server still
    // places it where it was last seen, inside the panel it left: from there on it is nowhere of ours.
    PointerState state = pointer ? pointer() : PointerState{};
    // No window under the pointer is not enough by itself: that is also true over a bare desktop.
    // Only a position still inside the panel's own region shows that the server lost track of the
    // pointer.
    if (state.overNoWindow && panel.inputContains(pixelAt(state.location)))
        awayAt_ = state.location;
}

// Brings the panels in line with the screens. Layouts are computed first, PanelPlan then decides
// which displays show, and the model, the windows and the views follow in that order. It runs
// again after a fade-out, a settle delay or a style change, so it starts from the state it finds.
void PanelController::syncPanels()
{
    ShelfModel& m = model();
    // The style in force, not the one asked for: while an old style is leaving, the layouts keep
    // it.
    const DisplayStyleChoice style = styleChange_.applied();
    std::map<Display, DisplayLayout> layouts;
    std::vector<DisplayInfo> infos;
    std::optional<Display> mainDisplay;
    for (const Screen& screen : screens ? screens() : qtScreens(x_)) {
        const Display id = screen.display;
        if (screen.primary) mainDisplay = id;
        const Rect frame = screen.frame;
        // X screens have no camera housing: the live geometry never has a notch, the cache keeps one that
        // a display reported before.
        const NotchGeometry live = NotchGeometry::compute(frame, 0, std::nullopt, std::nullopt);
        if (live.hasNotch()) notchCache_[id] = live;
        const auto cached = notchCache_.find(id);
        const NotchGeometry geometry = NotchGeometry::resolve(
            live, cached == notchCache_.end() ? std::nullopt : std::optional(cached->second));
        // If two screens report the same number, the first one's layout stays.
        layouts.emplace(id, DisplayLayout::make(style, geometry, screen.visibleFrame));
        // A screen without a key still gets a panel but is not listed in the settings.
        if (!screen.key.isEmpty()) infos.push_back({screen.key, screen.name, frame, screen.pixels});
    }

    const Preferences& prefs = settings_.prefs();
    PanelPlan::SyncInput in;
    for (const auto& [id, layout] : layouts) in.displays.insert(id);
    in.activeDisplayOnly = prefs.activeDisplayOnly;
    in.active = activeDisplay_;
    in.previousShown = shownDisplay_;
    in.busy = m.openScreen().has_value() || m.isBusy();
    in.fallback = mainDisplay;
    in.reduceMotion = Motion::reduceMotion();
    in.fadingOut = fadingOut_;
    // Kept before the plan replaces it, because the hide step below fades only the display that
    // was shown until now and hides the others at once.
    const std::optional<Display> previousShown = shownDisplay_;
    const PanelPlan::Sync plan = PanelPlan::sync(in);
    shownDisplay_ = plan.shown;
    // Fades the plan no longer wants are struck from the set. Their callback then finds the
    // display missing and does nothing, and the hide step below treats the panel like the others.
    for (auto it = fadingOut_.begin(); it != fadingOut_.end();)
        it = plan.outgoing.contains(*it) ? std::next(it) : fadingOut_.erase(it);

    std::map<Display, DisplayLayout> drawn;
    // at() throws for an unknown display, so the plan may name only displays it was given in
    // `in.displays`.
    for (Display d : plan.drawn) drawn.emplace(d, layouts.at(d));
    m.setAppliedStyle(style);
    // Setting the layouts refreshes the views, so an equal map is not set again.
    if (m.layouts() != drawn) m.setLayouts(drawn);
    if (settings_.displays() != infos) settings_.setDisplays(infos);

    // Hide.
    for (auto& [id, panel] : panels_) {
        if (plan.visible.contains(id) || !panel->isVisible() || fadingOut_.contains(id)) continue;
        if (id != previousShown || plan.hideImmediately)
            panel->hide();
        else
            fadeOut(id);
    }

    // Place and show.
    for (const auto& [id, layout] : layouts) {
        // Each display gets a panel and its frame, shown or not. refreshView() and the fades look
        // panels up with at() and rely on that.
        auto found = panels_.find(id);
        NotchPanel& panel = found == panels_.end() ? makePanel(id) : *found->second;
        panel.place(qtFrame(layout.panelFrame()));
        if (!plan.visible.contains(id)) continue;
        // A display caught on its way out is turned round and fades back in, just like one newly
        // chosen.
        if (plan.fade && (plan.incoming == id || fadingOut_.contains(id))) {
            fadeIn(id);
        } else if (!fadingIn_.contains(id)) {
            // Shown at once. The canvas takes its opacity from the fade on the driver's frames, so
            // it is also set directly here.
            panel.fade().jump(1);
            panel.canvas().root().setOpacity(1);
            stack_.orderFront(panel);
        }
    }

    // Drop vanished displays.
    for (auto it = panels_.begin(); it != panels_.end();) {
        if (layouts.contains(it->first)) {
            ++it;
            continue;
        }
        // The view belongs to the panel's canvas and views_ holds a plain pointer to it, so the
        // entry has to go together with the panel or the next refresh would use a dead view.
        views_.erase(it->first);
        fadingIn_.erase(it->first);
        it = panels_.erase(it);
    }

    // The display with the open drawer no longer shows. The model is closed first and then the
    // hover machine is told, which would otherwise still hold an open target.
    if (m.openScreen() && !plan.visible.contains(*m.openScreen())) {
        m.drawerChanged(std::nullopt);
        if (onClosedBySync) onClosedBySync();
    }
    refreshViews();
    updateMouseTransparency();
}

void PanelController::fadeOut(Display id)
{
    NotchPanel& panel = *panels_.at(id);
    fadingOut_.insert(id);
    // If the display was taken back before the fade settled, it is no longer in fadingOut_ and
    // must stay on the screen.
    panel.fade().setOnSettled([this, id] {
        if (!fadingOut_.contains(id)) return;
        fadingOut_.erase(id);
        const auto found = panels_.find(id);
        if (found != panels_.end()) {
            // Hidden first, then set back to full opacity, so the content does not flash and a
            // later plain show is not left transparent.
            found->second->hide();
            found->second->fade().jump(1);
            found->second->canvas().root().setOpacity(1);
        }
        // The plan is asked again, now without this display among those fading out.
        syncPanels();
    });
    panel.fade().animate(0, Animation::easeOut(Motion::panelOut()));
}

void PanelController::fadeIn(Display id)
{
    NotchPanel& panel = *panels_.at(id);
    fadingOut_.erase(id);
    fadingIn_.insert(id);
    // Only a hidden panel starts from zero. One caught halfway out, at 0.4 for example, goes on
    // from there and does not jump.
    if (!panel.isVisible()) {
        panel.fade().jump(0);
        panel.canvas().root().setOpacity(0);
    }
    // Shown after the opacity is set, so a hidden panel does not appear at full strength for a
    // moment.
    stack_.orderFront(panel);
    panel.fade().setOnSettled([this, id] { fadingIn_.erase(id); });
    panel.fade().animate(1, Animation::easeOut(Motion::panelIn()));
}

// Builds the window, its shelf view and the hooks between them and the model, and enters both
// under the same display number; refreshView() needs both entries. It neither places nor shows the
// panel.
NotchPanel& PanelController::makePanel(Display id)
{
    auto panel = std::make_unique<NotchPanel>(id, timeline_, x_);
    panel->setCompositor(compositor_->running());
    ShelfViewHooks hooks;
    hooks.setPeeking = [this](bool peeking, Display d) { model().setPeeking(peeking, d); };
    hooks.peekTapped = [this](Display d) {
        if (model().onPeekTapped) model().onPeekTapped(d);
    };
    hooks.clearVisibility = [this](Display d) { model().clearVisibility(d); };
    // The open drawer's body: the arrangement of the display's layout kind, bound to the shelf model.
    hooks.content.arrangement = shelfArrangements(adapter_, id, &Date::now, &panel->cursors());
    // The toast's Undo, the empty shelf's buttons and the header's menus, each opened under its control.
    hooks.content.undo = [this] { model().undoLast(); };
    hooks.content.clearFilters = [this] { model().clearFilters(); };
    hooks.content.watchFolder = [this] { model().commands.watchFolder(); };
    hooks.header.showProjectMenu = [this](const QRectF& r) { adapter_.showProjectMenu(r.toAlignedRect()); };
    hooks.header.showFilterMenu = [this](const QRectF& r) { adapter_.showFilterMenu(r.toAlignedRect()); };
    hooks.header.showShelfMenu = [this](const QRectF& r) { adapter_.showShelfMenu(r.toAlignedRect()); };
    hooks.header.clearFilters = [this] { model().clearFilters(); };
    auto& view = panel->canvas().root().add<ShelfView>(panel->canvas().driver(), id, std::move(hooks));
    view.setTips(&tips());
    views_[id] = &view;
    panel->setCompareKey(compareKey_);
    QPointer<PanelController> self(this);
    panel->onPointer = [self] {
        if (self && self->onPointer) self->onPointer();
    };
    // A plain pointer is enough, as the hook is stored in the very panel it points to.
    NotchPanel* raw = panel.get();
    panel->onOver = [self, raw](bool over) {
        if (self) self->pointerOver(*raw, over);
    };
    panel->onKey = [self](ShelfKey key) {
        if (self) self->model().handle(key);
    };
    panel->onAnyPress = [self] {
        if (self) self->tips().dismiss();
    };
    // Not taken (no open strip there, or the controller gone): the content scrolls as usual.
    panel->onWheel = [self, id](const QWheelEvent& event) { return self && self->adapter_.wheel(event, id); };
    panel->onPress = [self, id] {
        if (!self) return;
        // Remembers where the press began. updateMouseTransparency() forgets it once it finds no
        // button down, and until then pressedPeekDisplay() can hold the peek card.
        self->pressedPanel_ = id;
        self->model().pressBegan();
    };
    NotchPanel& ref = *panel;
    panels_[id] = std::move(panel);
    return ref;
}

void PanelController::refreshViews()
{
    for (const auto& [id, view] : views_) refreshView(id);
}

// Collects everything the view reads into one value, then sets the panel's drawn area and hover
// region from the same state. The display needs an entry in both views_ and panels_.
void PanelController::refreshView(Display id)
{
    const ShelfModel& m = model();
    ShelfViewInput in;
    const auto layout = m.layouts().find(id);
    if (layout != m.layouts().end()) in.layout = layout->second;
    in.layoutChoice = m.layoutChoice();
    if (m.pendingUndo()) in.pendingMessage = m.pendingUndo()->message();
    in.groupsEmpty = m.groups().isEmpty();
    in.empty = {m.filter().isFiltering(), m.claudeFound(), m.watchesFolders()};
    in.openScreen = m.openScreen();
    in.signal = m.signal();
    in.signalUnread = m.signalUnread();
    in.arrivalTick = std::uint64_t(m.arrivalTick());
    in.glowStrength = m.glowStrength();
    in.glowPulses = int(m.glowPulses());
    in.pillPile = m.pillPile();
    in.styleSunk = m.styleSunk();
    in.stylePulseTick = std::uint64_t(m.stylePulseTick());
    in.peekHovered = m.peekHovered();
    in.showsPillPreview = m.showsPillPreview();
    in.drawerBuilt = m.isDrawerOpen(id);
    in.countBadgeWidth = m.countBadgeWidth();
    in.arrivalCount = int(m.arrivalItems().size());
    for (const ShelfItem& item : m.arrivalItems()) {
        // At most three thumbnails are passed, while arrivalCount keeps the full number: five
        // arrivals give a count of 5 and three paths.
        if (in.arrivalThumbnails.size() >= 3) break;
        in.arrivalThumbnails.push_back(m.thumbPath(item.id));
    }
    ShelfView* view = views_.at(id);
    // Many signals lead here for one change, and some do not concern this display, so an equal
    // input is not applied again.
    if (!(view->input() == in)) view->apply(in);
    NotchPanel& panel = *panels_.at(id);
    // What may show, in window coordinates: the shape where no compositor blends transparent pixels.
    if (in.layout) {
        // The union of what can show: the resting shape, a pill's peek card whether or not it is
        // out, and the open drawer with the room for its message.
        Rect area = in.layout->restRect(in.countBadgeWidth);
        if (in.layout->style().isPill()) area = area.united(in.layout->peekCardRect());
        if (in.openScreen == id) area = area.united(openDrawerRect(*in.layout));
        // Layout rectangles are in screen coordinates and are moved by the panel's origin: with
        // the panel at x 1920, an area at x 2400 starts at 480. Parts outside the window are cut
        // off.
        const QRect local = qtFrame(area).translated(-panel.geometry().topLeft());
        panel.setDrawnArea(local.intersected(QRect(QPoint(0, 0), panel.size())));
    } else {
        // A display the plan does not draw has no layout in the model, and nothing of its panel
        // may show.
        panel.setDrawnArea(QRect());
    }
    // The hot zone (and a pill's peek cards), and the open drawer with its hover margin.
    std::vector<QRect> hover;
    // When the panels need not hear the pointer themselves, the list stays empty and an earlier
    // region is cleared below.
    if (panelHover_ && in.layout) {
        std::vector<Rect> areas{in.layout->hotZone(in.countBadgeWidth)};
        if (in.layout->style().isPill()) areas.push_back(in.layout->peekCardRect());
        if (in.openScreen == id) areas.push_back(in.layout->hoverRect(openDrawerRect(*in.layout)));
        const QRect window(QPoint(0, 0), panel.size());
        for (const Rect& area : areas) {
            const QRect local = qtFrame(area).translated(-panel.geometry().topLeft()).intersected(window);
            if (!local.isEmpty()) hover.push_back(local);
        }
    }
    panel.setHoverRegion(std::move(hover));
    panel.canvas().update();
}

void PanelController::applyDisplayStyle(const DisplayStyleChoice& style)
{
    const ShelfModel& m = model();
    // Unread arrivals, a pill or a hover notch are visible without an open drawer. Together with
    // whether the drawer is closed, this is what the style change has to go by.
    bool showsAtRest = m.signalUnread() > 0;
    for (const auto& [id, layout] : m.layouts())
        showsAtRest = showsAtRest || layout.style().isPill() || layout.style().isHoverNotch();
    runStyleAction(styleChange_.request(style, showsAtRest, !m.openScreen().has_value()));
}

// Ends a pending change without waiting for its timer. HoverDetector and setOpen() call it so that
// a drawer does not open in a style that is about to go.
void PanelController::settleStyleChange()
{
    runStyleAction(styleChange_.settle());
}

// A leaving action sinks the old shape and starts the timer, whose end comes back here with the
// next action. An applying action switches the layouts, and any other does nothing.
void PanelController::runStyleAction(const StyleChange::Action& action)
{
    if (const auto* leave = action.leaving()) {
        {
            AnimationScope scope(Motion::styleLeaveAnimation());
            model().setStyleSunk(true);
        }
        styleTimerGeneration_ = leave->generation;
        // Scaled by the same factor as the other motion, and turned from seconds into
        // milliseconds.
        styleTimer_.start(int(std::lround((Motion::styleLeave + Motion::styleGap) * Motion::scale() * 1000)));
        return;
    }
    const auto* apply = action.applying();
    if (!apply) return;
    // The change may have been settled early, while the timer for the end of the leave was still
    // running.
    styleTimer_.stop();
    {
        // The switch itself is not animated: if the new style is to arrive, it already stands sunk
        // when the layouts change.
        AnimationScope scope(Animation::none());
        model().setStyleSunk(apply->arrive);
        syncPanels();
    }
    // The hot zones may have moved under a resting pointer, so the hover state is worked out again
    // without waiting for a movement.
    if (onPointer) onPointer();
    if (!apply->arrive) return;
    const std::int64_t generation = apply->generation;
    // The sunk state needs a frame of its own before the spring can start from it. A newer style
    // change has another generation, and this arrival is then dropped.
    QTimer::singleShot(int(std::lround(Motion::frame * 1000)), this, [this, generation] {
        if (styleChange_.generation() != generation) return;
        {
            AnimationScope scope(Motion::springTap());
            model().setStyleSunk(false);
        }
        if (StyleChange::pulses(model().isQuiet(), Motion::reduceMotion())) model().pulseStyle();
    });
}

void PanelController::setCompareKey(qint64 keyCode)
{
    // Also kept for the panels that makePanel() builds later.
    compareKey_ = int(keyCode);
    for (auto& [id, panel] : panels_) panel->setCompareKey(compareKey_);
}

void PanelController::activeDisplayChanged(std::optional<Display> display)
{
    // Stored even while the setting is off, so that the next sync after it is switched on knows
    // the active display.
    activeDisplay_ = display;
    if (!settings_.prefs().activeDisplayOnly) return;
    // Soon after a closing the move is put off, so the panel does not change displays while its
    // drawer is still going away. If the fade took 0.2 s, a change 0.05 s after the closing would
    // wait and one after 0.3 s would go through at once.
    if (uptime() - closedAt_ >= Motion::panelFade * Motion::scale())
        syncPanels();
    else
        scheduleSettle();
}

void PanelController::scheduleSettle()
{
    // Nothing to move when no display is singled out or the shelf is already on the active one.
    // Starting the timer again restarts its full delay.
    if (!shownDisplay_ || activeDisplay_ == shownDisplay_) return;
    settleTimer_.start(int(std::lround(Motion::panelFade * Motion::scale() * 1000)));
}

// The place the drawer has, or would have, when open on this layout. A pending message adds its
// room, so the shapes and hit tests that use this rectangle change together with the toast.
Rect PanelController::openDrawerRect(const DisplayLayout& layout) const
{
    const ShelfModel& m = model();
    const ShelfLayoutKind kind = resolve(layout.style(), m.layoutChoice());
    const double message = m.pendingUndo() ? DrawerSize::messageRoom : 0;
    return layout.drawerRect(layout.drawerSize(kind), message);
}

std::optional<Rect> PanelController::openDrawerFrame(Display display) const
{
    const auto found = model().layouts().find(display);
    if (found == model().layouts().end()) return std::nullopt;
    return openDrawerRect(found->second);
}

std::optional<PanelController::Hot> PanelController::hotDisplay(Point p) const
{
    // No display is hot while the old style leaves, as its zones are about to be replaced.
    if (styleChange_.isLeaving()) return std::nullopt;
    const ShelfModel& m = model();
    const double trailing = m.countBadgeWidth();
    for (const auto& [id, layout] : m.layouts()) {
        // A panel that is fading out must not be opened by the pointer.
        if (fadingOut_.contains(id)) continue;
        if (layout.hotZone(trailing).contains(p))
            return Hot{id, Motion::hoverDwell(layout.style(), int(settings_.prefs().hoverDwellMs))};
    }
    return std::nullopt;
}

// With a drawer open, the preview, the extra rectangles and the drawer with its margin count as
// inside, and the closing state is not looked at. Only with no drawer open can one that is still
// closing hold the pointer.
bool PanelController::pointerInsideOpen(Point p, const std::optional<HoverMachine::Closing>& closing) const
{
    const ShelfModel& m = model();
    if (m.openScreen()) {
        const auto found = m.layouts().find(*m.openScreen());
        if (found != m.layouts().end()) {
            const Rect drawer = openDrawerRect(found->second);
            if (const std::optional<Rect> preview = adapter_.preview().panelFrame(); preview && preview->contains(p))
                return true;
            if (extraHoverRects)
                for (const Rect& r : extraHoverRects(drawer))
                    if (r.contains(p)) return true;
            return found->second.hoverRect(drawer).contains(p);
        }
    }
    if (!closing) return false;
    const auto found = m.layouts().find(closing->target);
    // Only some layouts let the pointer catch a closing drawer.
    if (found == m.layouts().end() || !found->second.closingDrawerReopens()) return false;
    const DisplayLayout& layout = found->second;
    const double duration = Motion::closeDuration(layout.style());
    // The rectangle shrinks with the time passed, which is the whole duration less what remains:
    // 0.1 s left of 0.3 s means 0.2 s into the closing.
    return layout
        .closingDrawerRect(openDrawerRect(layout), m.countBadgeWidth(), duration - closing->remaining, duration)
        .contains(p);
}

// The card must be out on that display, the style a pill and the point on the card.
std::optional<PanelController::Display> PanelController::peekDisplay(Point p) const
{
    if (styleChange_.isLeaving()) return std::nullopt;
    const ShelfModel& m = model();
    for (const auto& [id, layout] : m.layouts())
        if (m.peekingDisplays().contains(id) && layout.style().isPill() && layout.peekCardRect().contains(p))
            return id;
    return std::nullopt;
}

std::optional<PanelController::Display> PanelController::pressedPeekDisplay() const
{
    // The pointer's position is not tested, which is why a pressed card keeps the mouse after the
    // pointer has slid off it.
    if (!pressedPanel_ || !currentPointer().buttonDown) return std::nullopt;
    const ShelfModel& m = model();
    const auto found = m.layouts().find(*pressedPanel_);
    if (!m.peekingDisplays().contains(*pressedPanel_) || found == m.layouts().end() ||
        !found->second.style().isPill())
        return std::nullopt;
    return pressedPanel_;
}

void PanelController::setCardMouse(std::optional<Display> display)
{
    cardMouse_ = display;
    updateMouseTransparency();
}

bool PanelController::messageHovered(Point p) const
{
    const ShelfModel& m = model();
    // The band exists only in an open drawer with a message pending.
    if (!m.pendingUndo() || !m.openScreen()) return false;
    const auto found = m.layouts().find(*m.openScreen());
    if (found == m.layouts().end()) return false;
    return found->second.messageBand(openDrawerRect(found->second), DrawerSize::messageRoom).contains(p);
}

std::optional<PanelController::Display> PanelController::display(Point p) const
{
    // A pointer on the top row of a screen still counts for it.
    const Point lowered{p.x, p.y - 0.5};
    for (const auto& [id, layout] : model().layouts())
        if (layout.screenFrame().contains(lowered)) return id;
    return std::nullopt;
}

std::optional<PanelController::Display> PanelController::hotkeyTarget(Point p) const
{
    // A display singled out by the plan wins over the pointer's; otherwise the screen under the
    // pointer is taken, or none.
    return shownDisplay_ ? shownDisplay_ : display(p);
}

void PanelController::setOpen(std::optional<Display> target)
{
    ShelfModel& m = model();
    if (!target) {
        if (!m.openScreen()) return;
        // Read before the model closes, as the open display and with it the style of the closing
        // motion are gone afterwards.
        const auto found = m.layouts().find(*m.openScreen());
        const auto style = found == m.layouts().end() ? std::nullopt : std::optional(found->second.style());
        {
            AnimationScope scope(Motion::close(style));
            m.drawerChanged(std::nullopt);
        }
        // The time is what activeDisplayChanged() measures from. A move to another display that
        // was held back while the drawer was open is scheduled now.
        closedAt_ = uptime();
        scheduleSettle();
        updateMouseTransparency();
        return;
    }
    // Done before anything is looked up, since settling may run syncPanels(), which can change the
    // layouts and the open screen.
    settleStyleChange();
    if (m.openScreen() == target) return;
    const auto found = m.layouts().find(*target);
    const auto style = found == m.layouts().end() ? std::nullopt : std::optional(found->second.style());
    {
        // The model change takes place inside the scope, so that the views it reaches move with
        // the opening animation.
        AnimationScope scope(Motion::open(style));
        m.drawerChanged(target);
    }
    // Above windows mapped since the panel was shown (without a window manager nothing else restacks it).
    if (const auto panel = panels_.find(*target); panel != panels_.end()) stack_.orderFront(*panel->second);
    updateMouseTransparency();
}

void PanelController::setKeyPanel(std::optional<Display> display)
{
    // At most one panel may have the keys. Without a display the comparison is false for each
    // panel, and all of them give the keys up.
    for (auto& [id, panel] : panels_) panel->setAllowsKey(display == id);
}

// Decides for each panel whether it takes the mouse. It depends on the pointer, the buttons, menus
// and drags as well as on the model, so it runs at pointer steps and after each opening or
// closing.
void PanelController::updateMouseTransparency()
{
    const ShelfModel& m = model();
    const PointerState state = currentPointer();
    bool free = false;
    if (!state.buttonDown) {
        // With no button down the press is over. This comes before pressedPeekDisplay() is asked
        // below, which would otherwise still find the old panel.
        pressedPanel_.reset();
        free = !m.isMenuOpen() && !(dragOutActive && dragOutActive());
    }
    const std::optional<Display> pressedPeek = pressedPeekDisplay();
    for (auto& [id, panel] : panels_) {
        PanelPlan::MouseInput in;
        in.cardMouse = cardMouse_ == id || pressedPeek == id;
        const auto found = m.layouts().find(id);
        in.open = m.openScreen() == id && found != m.layouts().end();
        // `in.open` includes that a layout was found, so it must be tested before `found` is used.
        in.pointerInOpenDrawer = in.open && !state.away && openDrawerRect(found->second).contains(state.location);
        in.pointerFree = free;
        in.takesMouse = panel->takesMouse();
        panel->setTakesMouse(PanelPlan::takesMouse(in));
    }
}

QJsonObject PanelController::testState() const
{
    const auto rects = [](const std::vector<QRect>& list) {
        QJsonArray out;
        for (const QRect& r : list) out.append(QJsonArray{r.x(), r.y(), r.width(), r.height()});
        return out;
    };
    QJsonArray panels;
    for (const auto& [id, panel] : panels_) {
        const QRect g = panel->geometry();
        QJsonObject entry{{QStringLiteral("display"), qint64(id)},
                          {QStringLiteral("visible"), panel->isVisible()},
                          {QStringLiteral("frame"), QJsonArray{g.x(), g.y(), g.width(), g.height()}},
                          {QStringLiteral("ratio"), panel->devicePixelRatio()},
                          {QStringLiteral("compositor"), panel->compositor()},
                          {QStringLiteral("takesMouse"), panel->takesMouse()}};
        // The regions are read back from the server and not taken from our own flags, so they show
        // what is really set. Without a native X window both entries are left out.
        if (const xcb_window_t w = panel->xWindow(); w && x_) {
            entry.insert(QStringLiteral("bounding"), rects(WindowShape::rectangles(*x_, w, false)));
            entry.insert(QStringLiteral("input"), rects(WindowShape::rectangles(*x_, w, true)));
        }
        panels.append(entry);
    }
    QJsonObject layouts;
    for (const auto& [id, layout] : model().layouts()) {
        const QRect panel = qtFrame(layout.panelFrame());
        const QRect drawer = qtFrame(openDrawerRect(layout));
        const QRect screen = qtFrame(layout.screenFrame());
        const QRect visible = qtFrame(layout.visibleFrame());
        layouts.insert(QString::number(id),
                       QJsonObject{{QStringLiteral("panel"), rects({panel})[0]},
                                   {QStringLiteral("drawer"), rects({drawer})[0]},
                                   {QStringLiteral("screen"), rects({screen})[0]},
                                   {QStringLiteral("visible"), rects({visible})[0]}});
    }
    return {{QStringLiteral("panels"), panels},
            {QStringLiteral("layouts"), layouts},
            {QStringLiteral("compositor"), compositor_->running()}};
}

}  // namespace vireko
