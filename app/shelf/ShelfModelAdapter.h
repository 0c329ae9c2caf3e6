// The shelf model for the application: the core model on Qt's clock, timers and desktop, fed by the real
// engine on its own thread, with one signal per published value that fires only when that value changed.
#pragma once

#include "app/canvas/Timeline.h"
#include "app/compare/CompareController.h"
#include "app/compare/CompareControllerPort.h"
#include "app/drawer/ShelfTips.h"
#include "app/platform/DesktopWorkspace.h"
#include "app/platform/QtClipboard.h"
#include "app/preview/PreviewHost.h"
#include "app/shelf/ItemViewPorts.h"
#include "app/shelf/QtShelfPorts.h"
#include "core/shelf/ShelfModel.h"

#include <QObject>
#include <QTimer>
#include <memory>

class QWheelEvent;

namespace vireko {

// The tip center as the model's tooltips port: a key or a wheel event it routes dismisses the tip that is up.
class TipCenterPort final : public TipsPort {
public:
    explicit TipCenterPort(TipCenter& center) : center_(center) {}
    void refresh() override { center_.dismiss(); }
    void reset() override { center_.reset(); }

private:
    TipCenter& center_;
};

class ShelfModelAdapter final : public QObject {
    Q_OBJECT
public:
    // Touch scrolling on X11 has no end phase: this much quiet ends it.
    static constexpr int liftQuietMs = 100;

    // Without a factory the model drives the capture engine, each on a new queue.
    ShelfModelAdapter(SettingsPort& settings, Env::Environment env, double motionScale, ItemViewPorts items,
                      QObject* parent = nullptr, EngineFactory makeEngine = {});
    ~ShelfModelAdapter() override;

    ShelfModel& model() { return *model_; }
    const ShelfModel& model() const { return *model_; }
    // The model's time and timers, for the windows that work beside it.
    Scheduler& scheduler() { return scheduler_; }
    const Clock& clock() const { return clock_; }
    // The preview window's controller; the application sets its change and settled callbacks.
    PreviewController& preview() { return preview_->controller(); }
    // Its window and the shelf's panels it lowers.
    PreviewHost& previewHost() { return *preview_; }
    // The compare viewer of an image's versions.
    CompareController& compare() { return *compare_; }
    // The tooltips of every display's labels; the panels' views register their anchors with it.
    TipCenter& tips() { return tips_; }

    // Waits up to `timeoutMs` for the files being moved to the trash (as the program ends).
    bool finishTrash(int timeoutMs) { return workspace_.finishTrash(timeoutMs); }

    // A wheel or touchpad event over a display's panel; false when the shelf did not take it.
    bool wheel(const QWheelEvent& event, ShelfModel::Display display);
    // The header's menus under a control's global rectangle (none: at the pointer); each returns once the
    // menu has closed.
    void showShelfMenu(const std::optional<QRect>& control);
    void showProjectMenu(const std::optional<QRect>& control);
    void showFilterMenu(const std::optional<QRect>& control);

    // The plain values of a Qt wheel event (pixel deltas are touchpad deltas, angle deltas wheel lines).
    static ScrollEvent scrollEvent(QPoint pixelDelta, QPoint angleDelta, double timestamp);

Q_SIGNALS:
    void groupsChanged();
    void unreadCountChanged();
    void filterChanged();
    void signalUnreadChanged();
    void arrivalTickChanged();
    void peekHoveredChanged();
    void versionChanged();
    void layoutsChanged();
    void openScreenChanged();
    void drawerDisplaysChanged();
    void selectedSessionIDChanged();
    void selectedItemIDChanged();
    void layoutChoiceChanged();
    void signalChanged();
    void glowStrengthChanged();
    void glowPulsesChanged();
    void pillPreviewChanged();
    void pillPileChanged();
    void styleSunkChanged();
    void stylePulseTickChanged();
    void pendingUndoChanged();
    void collapsedChanged();
    void fanChanged();
    void hoverFrozenChanged();
    void claudeFoundChanged();
    void watchesFoldersChanged();
    void railSidebarChanged();

private:
    void changed(ShelfModel::Field field);
    void lift();

    MonotonicClock clock_;
    TimerScheduler scheduler_{this};
    ChangeAnimator animator_;
    std::unique_ptr<PreviewHost> preview_;
    std::unique_ptr<CompareController> compare_;
    std::unique_ptr<CompareControllerPort> comparePort_;
    QtTimeline tipsTimeline_;
    TipCenter tips_{tipsTimeline_};
    TipCenterPort tipsPort_{tips_};
    std::unique_ptr<DragOutPort> dragOut_;
    CursorPointer pointer_;
    DesktopWorkspace workspace_;
    QtClipboard clipboard_;
    std::unique_ptr<ShelfModel> model_;
    QTimer liftTimer_;
    std::optional<ShelfModel::Display> touching_;
};

}  // namespace vireko
