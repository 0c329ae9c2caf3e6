// The shelf's one model: applies the engine's snapshots through the shelf logic and publishes what the views
// show, keeps the drawers' life and the seen marks, routes keys, presses and the wheel, acts on items, and
// holds hide and delete for the undo window. It reaches the world only through the ports it is given and
// tells its owner of every published value that really changed.
#pragma once

#include "core/display/DisplayLayout.h"
#include "core/display/DisplayVisibility.h"
#include "core/display/DrawerLife.h"
#include "core/display/HoverFreeze.h"
#include "core/display/ShelfKey.h"
#include "core/display/ShelfLayoutKind.h"
#include "core/display/StripScroll.h"
#include "core/model/DisplayStyleChoice.h"
#include "core/model/Env.h"
#include "core/model/PreferenceChoices.h"
#include "core/shelf/CollapsedSections.h"
#include "core/shelf/DeckFan.h"
#include "core/shelf/MenuRow.h"
#include "core/shelf/ScrollEvent.h"
#include "core/shelf/SeenClock.h"
#include "core/shelf/ShelfFilter.h"
#include "core/shelf/ShelfGroups.h"
#include "core/shelf/ShelfPorts.h"
#include "core/shelf/ShelfSelection.h"
#include "core/shelf/ShelfState.h"
#include "core/shelf/UndoClock.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace vireko {

// The closures the shelf menu runs; the application supplies them.
struct ShelfCommands {
    std::function<void()> settings = [] {};
    std::function<void()> checkForUpdates = [] {};
    std::function<void()> feedback = [] {};
    std::function<void()> watchFolder = [] {};
    std::function<void()> quit = [] {};
};

class ShelfModel {
public:
    using Display = std::uint32_t;
    using WheelHandler = std::function<void(const StripScroll::Input&)>;
    using WheelToken = std::uint64_t;

    // The published values; onChange names the one that changed.
    enum class Field {
        groups,
        unreadCount,
        filter,
        signalUnread,
        arrivalTick,
        peekHovered,
        version,
        layouts,
        openScreen,
        drawerDisplays,
        selectedSessionID,
        selectedItemID,
        layoutChoice,
        signal,
        glowStrength,
        glowPulses,
        pillPreview,
        pillPile,
        styleSunk,
        stylePulseTick,
        pendingUndo,
        collapsed,
        fan,
        hoverFrozen,
        claudeFound,
        watchesFolders,
        railSidebar,
    };

    // The item the compare viewer shows, and how to find its successor after a rewrite.
    struct Comparing {
        QString id;
        std::optional<QString> path;
        QString session;
        bool operator==(const Comparing&) const = default;
    };

    // Builds the engine (not started) from the current preferences; `env` is the process environment,
    // `motionScale` the factor of the scaled delays.
    ShelfModel(ShelfPorts ports, Env::Environment env, double motionScale);
    ~ShelfModel();
    ShelfModel(const ShelfModel&) = delete;
    ShelfModel& operator=(const ShelfModel&) = delete;

    // Called after each real change of a published value.
    std::function<void(Field)> onChange;

    // The ports it works through now, for the start-up check of the running program.
    const ShelfPorts& ports() const { return ports_; }

    // ---- Hooks the application sets
    ShelfCommands commands;
    std::function<void(Display)> onPeekTapped;
    std::function<void()> onPeekChanged;
    std::function<void()> onPreviewOpened;
    std::function<void(const QList<ShelfItem>&)> onArrived;
    std::function<void(const ShelfItem&)> onViewed;
    std::function<void()> onInteractionEnded;
    // Something the user must be told, once: items the full disk kept from the store.
    std::function<void(const QString&)> onNotice;

    // "Vireko couldn't store N items: the disk is full".
    static QString diskFullNotice(qint64 items);
    // The open drawer's frame on a display.
    std::function<std::optional<Rect>(Display)> openDrawerFrame;

    // ---- Published values
    const QList<SessionGroup>& groups() const { return groups_; }
    int unreadCount() const { return unreadCount_; }
    const ShelfFilter& filter() const { return filter_; }
    int signalUnread() const { return signalUnread_; }
    int arrivalTick() const { return arrivalTick_; }
    std::optional<Display> peekHovered() const { return peekHovered_; }
    int version() const { return version_; }
    const std::map<Display, DisplayLayout>& layouts() const { return layouts_; }
    std::optional<Display> openScreen() const { return openScreen_; }
    const std::set<Display>& drawerDisplays() const { return drawerDisplays_; }
    const std::optional<QString>& selectedSessionID() const { return selectedSessionID_; }
    const std::optional<QString>& selectedItemID() const { return selectedItemID_; }
    LayoutChoice layoutChoice() const { return layoutChoice_; }
    ArrivalSignal signal() const { return signal_; }
    GlowStrength glowStrength() const { return glowStrength_; }
    qint64 glowPulses() const { return glowPulses_; }
    bool pillPreview() const { return pillPreview_; }
    PeekPileStyle pillPile() const { return pillPile_; }
    bool styleSunk() const { return styleSunk_; }
    int stylePulseTick() const { return stylePulseTick_; }
    const std::optional<PendingUndo>& pendingUndo() const { return pendingUndo_; }
    const CollapsedSections& collapsed() const { return collapsed_; }
    const DeckFan& fan() const { return fan_; }
    bool hoverFrozen() const { return hoverFrozen_; }
    bool claudeFound() const { return claudeFound_; }
    bool watchesFolders() const { return watchesFolders_; }
    double railSidebar() const { return railSidebar_; }

    // ---- Plain values
    const QList<ShelfItem>& arrivalItems() const { return arrivalItems_; }
    const std::set<Display>& peekingDisplays() const { return peekingDisplays_; }
    const Snapshot& visibleSnapshot() const { return visibleSnapshot_; }
    const IdSet& unreadIDs() const { return unreadIDs_; }
    const IdSet& dotIDs() const { return dotIDs_; }
    const QList<Prompt>& prompts() const { return prompts_; }
    const DrawerLife& drawer() const { return drawer_; }
    const DisplayVisibility& visibility() const { return visibility_; }
    const std::optional<Comparing>& comparing() const { return comparing_; }
    const DisplayStyleChoice& appliedStyle() const { return appliedStyle_; }
    bool isQuiet() const { return isQuiet_; }
    bool isMenuOpen() const { return isMenuOpen_; }
    const std::optional<ShelfItem>& hoveredItem() const { return hoveredItem_; }
    int railColumns() const { return railColumns_; }
    double motionScale() const { return scale_; }

    // ---- Derived values
    int newCount() const { return int(unreadIDs_.size()); }
    bool showsPillPreview() const { return pillPreview_; }
    bool hasDot(const ShelfItem& item) const;
    int dotCount(const QList<ShelfItem>& items) const;
    int dotCount(const SessionGroup& group) const;
    double countBadgeWidth() const;
    // The chosen session's group, else the first; nullptr without groups.
    const SessionGroup* currentGroup() const;
    QString thumbPath(const QString& id) const;
    // The filter's project, or "All projects".
    QString projectTitle() const;
    // Whether a tooltip may show on the display: its drawer is open and nothing else has the pointer.
    bool tipsMayShow(Display display) const;

    // ---- Engine and preferences
    void startEngine();
    void applyPreferences(const Preferences& prefs, const std::optional<Preferences>& old);
    void shutdown();
    void apply(const Snapshot& snapshot);

    // ---- Selection and the panel controller's writes
    void setSelectedSession(const std::optional<QString>& id);
    void selectSession(const QString& id) { setSelectedSession(id); }
    void setSelectedItem(const std::optional<QString>& id);
    void selectFirstArrival();
    void setLayouts(std::map<Display, DisplayLayout> layouts);
    void setAppliedStyle(const DisplayStyleChoice& style);
    void setStyleSunk(bool sunk);
    void pulseStyle();
    void setPeeking(bool peeking, Display display);
    void setPeekHovered(std::optional<Display> display);
    void setSidebarWidth(double width);
    void setRailColumns(int columns) { railColumns_ = columns; }
    void setHoveredItem(std::optional<ShelfItem> item) { hoveredItem_ = std::move(item); }
    void setMenuOpen(bool open) { isMenuOpen_ = open; }

    // ---- Drawer life, visibility and seen marks
    void drawerChanged(std::optional<Display> display);
    void warmDrawer(Display display);
    bool isDrawerOpen(Display display) const { return drawerDisplays_.contains(display); }
    bool isBusy() const;
    void itemAppeared(const QString& id, Display display);
    void itemDisappeared(const QString& id, Display display);
    void setVisible(const IdSet& ids, const QString& region, Display display);
    void clearVisibility(Display display);
    void updateSeen();

    // ---- Keys, presses and the wheel
    void handle(ShelfKey key);
    void moveSelection(ShelfSelection::Direction direction);
    ShelfLayoutKind layoutKind() const;
    void deckClicked(const Turn& turn, const ShelfItem& item, int count);
    bool holdsSelection(const Turn& turn) const;
    bool isFanned(const Turn& turn) const;
    void clearSelection();
    // Folds or unfolds a session or a turn, animated, then drops a selection the fold hid.
    void toggleFold(const QString& section);
    WheelToken addWheel(Display display, WheelHandler handler);
    void removeWheel(WheelToken token, Display display);
    // Whether the event was taken; one not taken goes on to the view's own scrolling.
    bool scrollWheel(const ScrollEvent& event, Display display);
    void scroll(double points, Display display) { send(StripScroll::Input::line(points), display); }
    void reveal(double points, Display display) { send(StripScroll::Input::reveal(points), display); }
    void send(const StripScroll::Input& input, Display display);
    void pointerScrolled();
    void pointerMoved(Point to);
    void pressBegan();
    void pressDragged() { presses_.dragged(); }

    // ---- Item actions
    void click(const ShelfItem& item, int count);
    void openExternally(const ShelfItem& item);
    void preview(const ShelfItem& item, const std::optional<QUrl>& url = std::nullopt);
    void quickLook(const ShelfItem& item);
    void compare(const ShelfItem& item);
    void tapCompare(const ShelfItem& item);
    QList<CompareEntry> versions(const ShelfItem& item) const;
    void revealInFinder(const ShelfItem& item);
    void copyPath(const ShelfItem& item);
    void copyImage(const ShelfItem& item);
    void beginDragOut(const ShelfItem& item, Size viewSize);
    // The drag-out view reports the end of its drag.
    void dragOutEnded();
    std::optional<Rect> anchorFrame(const QString& id) const;
    std::optional<ShelfItem> selectedItem() const;
    // What opening the item hands to the desktop: its remote address when that is https, else its local
    // file; never another scheme, since the address comes from a file on disk and the desktop's opener
    // dispatches any scheme.
    static std::optional<QUrl> openTarget(const ShelfItem& item);
    // The first non-blank line of a prompt, trimmed; nothing when there is none.

    // ---- Hide, delete and undo
    void hide(const ShelfItem& item);
    void deleteItems(const QList<ShelfItem>& items);
    void deleteAll();
    void unhide(const QList<ShelfItem>& items);
    void undoLast();
    void setToastHovered(bool hovered);
    void commitPending();
    // Seconds left in the undo window; nothing while nothing is held.
    std::optional<double> undoRemaining() const;

    // ---- Menus, built afresh for each press from the state at that moment
    // Settings…, Recently Hidden (when anything is hidden), Delete All Items, Quit Vireko.
    QList<MenuRow> shelfMenu();
    // All Projects, then every project with its item count, the chosen one checked.
    QList<MenuRow> projectMenu();
    // Each kind with its count, Only New, Clear Filters.
    QList<MenuRow> filterMenu();
    // The application shows a menu between these two; the drawer counts as busy meanwhile.
    void menuOpened() { isMenuOpen_ = true; }
    void menuClosed();

    // ---- Filters
    void setFilter(const ShelfFilter& filter);
    void setProject(const std::optional<QString>& project);
    void toggleKind(KindFilter kind);
    void toggleOnlyNew();
    void clearFilters();

private:
    // A row handler that does nothing once the model is gone.
    std::function<void()> guarded(std::function<void()> work) const;
    template <typename T>
    bool assign(T& field, const T& value, Field which)
    {
        if (field == value) return false;
        field = value;
        notify(which);
        return true;
    }
    void notify(Field field)
    {
        if (onChange) onChange(field);
    }
    void animate(const Animation& animation, const std::function<void()>& change);
    // Runs `work` later unless the model has gone by then.
    Scheduler::Id later(double seconds, std::function<void()> work);
    void cancel(Scheduler::Id& id);

    void installEngine(std::unique_ptr<EnginePort> engine);
    void restartEngine(const EngineConfig& config);
    void refreshVisible();
    bool rebuildGroups();
    void recount();
    void updateSignalUnread();
    void updateSignal();
    void revalidateSelection();
    void scheduleCool();
    void coolFired();
    void tidy();
    void setHoverFrozen();
    void refreshCompare(const QList<ShelfItem>& items, bool wasCompared);
    void markViewed(const ShelfItem& item);
    void markSeen(const QString& id);
    std::optional<QUrl> previewFile(const ShelfItem& item, const std::optional<QUrl>& url) const;

    void perform(PendingUndo command);
    void send(const EngineCommand& command);
    void rememberOriginals(const QList<ShelfItem>& items);
    void trashOriginals(const IdSet& ids);
    void toastHoverChanged();

    ShelfPorts ports_;
    Env::Environment env_;
    double scale_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::unique_ptr<EnginePort> engine_;

    QList<SessionGroup> groups_;
    int unreadCount_ = 0;
    ShelfFilter filter_;
    int signalUnread_ = 0;
    int arrivalTick_ = 0;
    QList<ShelfItem> arrivalItems_;
    std::set<Display> peekingDisplays_;
    std::optional<Display> peekHovered_;
    int version_ = 0;
    std::map<Display, DisplayLayout> layouts_;
    std::optional<Display> openScreen_;
    std::set<Display> drawerDisplays_;
    DrawerLife drawer_;
    Scheduler::Id coolTimer_ = 0;
    std::optional<QString> selectedSessionID_;
    std::optional<QString> selectedItemID_;
    LayoutChoice layoutChoice_ = LayoutChoice::rail;
    ArrivalSignal signal_ = ArrivalSignal::glow;
    ArrivalSignal arrivalSignal_ = ArrivalSignal::glow;
    DisplayStyleChoice appliedStyle_ = DisplayStyleChoice::notch();
    GlowStrength glowStrength_ = GlowStrength::balanced;
    qint64 glowPulses_ = 2;
    bool pillPreview_ = true;
    PeekPileStyle pillPile_ = PeekPileStyle::fan;
    bool styleSunk_ = false;
    int stylePulseTick_ = 0;
    ShelfState state_;
    Snapshot visibleSnapshot_;
    bool diskFullTold_ = false;  // since items last waited for room
    std::optional<PendingUndo> pendingUndo_;
    CollapsedSections collapsed_;
    DeckFan fan_;
    std::optional<Comparing> comparing_;
    QList<Prompt> prompts_;
    bool isMenuOpen_ = false;
    std::optional<ShelfItem> hoveredItem_;
    bool hoverFrozen_ = false;
    bool claudeFound_ = true;
    bool watchesFolders_ = false;
    double railSidebar_;
    int railColumns_ = columns(ShelfLayoutKind::rail);
    IdSet unreadIDs_;
    bool isQuiet_ = false;
    SeenClock seenClock_;
    DisplayVisibility visibility_;
    Scheduler::Id seenTimer_ = 0;
    IdSet dotIDs_;
    Scheduler::Id undoTimer_ = 0;
    std::optional<UndoClock> undoClock_;
    bool toastHovered_ = false;
    struct Wheel {
        WheelToken token;
        WheelHandler handler;
    };
    std::map<Display, Wheel> wheels_;
    WheelToken nextWheel_ = 1;
    PressGate presses_;
    HoverFreeze hoverFreeze_;
    Scheduler::Id tidyWork_ = 0;
    QHash<QString, QString> originalPaths_;
};

}  // namespace vireko
