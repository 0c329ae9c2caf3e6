// One shelf panel per screen, kept in step with the screens, the display style and the display that shows
// the shelf; the geometric questions of the hover detector; opening and closing the drawer; which panel
// takes the mouse and which may take the keys; and the display-style change.
#pragma once

#include "app/canvas/Timeline.h"
#include "app/drawer/ShelfTips.h"
#include "app/panel/NotchPanel.h"
#include "app/panel/PanelStack.h"
#include "app/services/PanelService.h"
#include "core/display/DisplayLayout.h"
#include "core/display/HoverMachine.h"
#include "core/display/NativeResolution.h"
#include "core/display/NotchGeometry.h"
#include "core/display/StyleChange.h"
#include "core/shelf/ShelfPorts.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>

namespace vireko {

class AppSettings;
class ShelfModel;
class ShelfModelAdapter;
class ShelfView;
class CompositorWatcher;

class PanelController final : public QObject, public PanelService {
    Q_OBJECT
public:
    using Display = std::uint32_t;

    // The pointer in y-up screen points and whether any button is down.
    struct PointerState {
        Point location;
        bool buttonDown = false;
        // The server puts the pointer over no window at all: the bare root, or under XWayland outside
        // every X window, where it keeps the last place it saw.
        bool overNoWindow = false;
        // The pointer left our panels for a window the server cannot follow it into: `location` is only
        // where it was last seen, over nothing of ours (set by currentPointer()).
        bool away = false;
    };
    // One screen as a sync reads it; frames in y-up screen points.
    struct Screen {
        Display display = 0;
        QString key;  // stays the same across restarts; empty: left out of the settings' display list
        QString name;
        Rect frame;
        Rect visibleFrame;
        PixelSize pixels;
        bool primary = false;
    };

    PanelController(ShelfModelAdapter& model, AppSettings& settings, XcbConnection* x);
    ~PanelController() override;

    // PanelService
    void syncPanels() override;
    void applyDisplayStyle(const DisplayStyleChoice& style) override;
    void setCompareKey(qint64 keyCode) override;
    void scheduleSettle() override;
    std::optional<Rect> openDrawerFrame(Display display) const override;

    void activeDisplayChanged(std::optional<Display> display) override;
    Rect openDrawerRect(const DisplayLayout& layout) const;

    // Hover questions; points in y-up screen coordinates.
    struct Hot {
        Display display = 0;
        double dwell = 0;
    };
    std::optional<Hot> hotDisplay(Point p) const;
    bool pointerInsideOpen(Point p, const std::optional<HoverMachine::Closing>& closing) const;
    std::optional<Display> peekDisplay(Point p) const;
    std::optional<Display> pressedPeekDisplay() const;
    void setCardMouse(std::optional<Display> display);
    bool messageHovered(Point p) const;
    std::optional<Display> display(Point p) const;
    std::optional<Display> hotkeyTarget(Point p) const;
    void setOpen(std::optional<Display> display);
    void setKeyPanel(std::optional<Display> display);
    void settleStyleChange();
    void updateMouseTransparency();
    // Whether the panels themselves hear the pointer over the hot zones and the open drawer (their input
    // regions reach there even while they let presses through): where root motion is absent or silent.
    void setPanelHover(bool on);
    bool panelHover() const { return panelHover_; }

    // A sync closed the open drawer itself (its display stopped showing the shelf): the hover detector
    // forgets the open shelf, so the next hot key opens instead of closing what is already closed.
    std::function<void()> onClosedBySync;
    // Set by the hover detector: its own pointer step.
    std::function<void()> onPointer;
    // Rectangles that count as inside the open shelf besides the drawer (the compare viewer's), for a drawer.
    std::function<std::vector<Rect>(const Rect& drawer)> extraHoverRects;
    // Whether an item is being dragged out of the shelf (none: never).
    std::function<bool()> dragOutActive;
    // Where the pointer is; replaceable for tests.
    std::function<PointerState()> pointer;
    // The connected screens, in Qt's order; replaceable for tests.
    std::function<std::vector<Screen>()> screens;
    static std::vector<Screen> qtScreens(XcbConnection* x);

    PointerState currentPointer() const;
    ShelfModel& model() const;
    AppSettings& settings() const { return settings_; }
    XcbConnection* x() const { return x_; }
    const std::map<Display, std::unique_ptr<NotchPanel>>& panels() const { return panels_; }
    std::optional<Display> shownDisplay() const { return shownDisplay_; }
    const StyleChange& styleChange() const { return styleChange_; }
    bool settlePending() const { return settleTimer_.isActive(); }
    PanelStack& stack() { return stack_; }
    // The panels as X holds them (frames, device pixel ratio, shapes), for the test-only state query.
    QJsonObject testState() const;
    // What a test may ask of the open drawer: its frame and its controls (the toast's Undo, the header's
    // switcher, filter and menu buttons) as global rectangles.
    QJsonObject controlsTestState() const;
    TipCenter& tips();

private:
    NotchPanel& makePanel(Display display);
    void refreshViews();
    void refreshView(Display display);
    void fadeOut(Display display);
    void fadeIn(Display display);
    void runStyleAction(const StyleChange::Action& action);
    void pointerOver(const NotchPanel& panel, bool over);

    ShelfModelAdapter& adapter_;
    AppSettings& settings_;
    XcbConnection* x_;
    CompositorWatcher* compositor_;
    QtTimeline timeline_;
    std::map<Display, std::unique_ptr<NotchPanel>> panels_;
    std::map<Display, ShelfView*> views_;
    std::map<Display, NotchGeometry> notchCache_;
    StyleChange styleChange_;
    QTimer styleTimer_;
    std::int64_t styleTimerGeneration_ = 0;
    std::optional<Display> activeDisplay_;
    std::optional<Display> shownDisplay_;
    std::set<Display> fadingOut_;
    std::set<Display> fadingIn_;
    double closedAt_ = -std::numeric_limits<double>::infinity();
    QTimer settleTimer_;
    std::optional<Display> cardMouse_;
    std::optional<Display> pressedPanel_;
    bool panelHover_ = false;
    // Where the pointer was when it left a panel for a place the server cannot see; cleared when a panel
    // hears it again, and moot once the server reports it anywhere else.
    std::optional<Point> awayAt_;
    int compareKey_ = 9;
    PanelStack stack_{panels_, x_};
};

}  // namespace vireko
