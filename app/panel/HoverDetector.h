// Turns pointer movement, the hot key and clicks into the opening and closing of the shelf: the one driver
// of the hover machine. The pointer comes from the raw pointer monitor (every movement on the screen,
// coalesced) or from a panel; the machine's deadline is a single-shot timer that exists only while the
// machine has one, so nothing runs while the pointer rests.
#pragma once

#include "app/panel/PanelController.h"
#include "app/platform/RawPointerMonitor.h"
#include "app/services/HoverService.h"
#include "core/display/HoverMachine.h"
#include "core/model/DesktopSession.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace vireko {

class AppSettings;

class HoverDetector final : public QObject, public HoverService {
    Q_OBJECT
public:
    using Display = std::uint32_t;

    struct Pointer {
        std::optional<Display> hot;
        bool insideOpen = false;
    };

    // Without an X connection only the panels' own pointer events and the hot key drive it.
    HoverDetector(PanelController& panels, AppSettings& settings, XcbConnection* x);
    ~HoverDetector() override;

    // HoverService
    void start() override;
    void suspend() override;
    void tick() override;
    void hotkeyPressed() override;
    void displaysChanged() override;
    void updateKeyPanel() override { updateKeyPanel(std::nullopt); }
    void peekTapped(Display display) override;

    void updateKeyPanel(const std::optional<Pointer>& pointer);
    // A button went down anywhere on the screen.
    void pressedOutside(int button);
    // A window became active (its process, when it has one): an open shelf closes when that is another
    // application than the one active before.
    void activated(std::optional<quint32> pid);

    // Seconds since an arbitrary start; replaceable for tests.
    std::function<double()> clock;
    // Whether the preview or the compare viewer shows (the open panel may keep the keys then).
    std::function<bool()> previewShowing;
    // A Wayland session (XWayland): root motion is silent while the pointer is over other programs.
    bool waylandSession = DesktopSession::kind(Env::process()) == DesktopSession::Kind::xwayland;

    const HoverMachine& machine() const { return machine_; }
    bool deadlineArmed() const { return timer_.isActive(); }
    bool watchingClicks() const { return clickWatch_; }
    const RawPointerMonitor* monitor() const { return monitor_.get(); }

private:
    void apply(const HoverMachine::Action& action, const std::optional<Pointer>& pointer);
    void syncDeadlineTimer();
    double now() const;

    PanelController& panels_;
    AppSettings& settings_;
    XcbConnection* x_;
    HoverMachine machine_;
    std::unique_ptr<RawPointerMonitor> monitor_;
    XcbConnection::Subscription activeWindow_;
    QTimer timer_;
    std::optional<double> timerDeadline_;
    std::optional<Display> pendingOpen_;
    // The process of the other application that was active last.
    std::optional<quint32> activePid_;
    bool clickWatch_ = false;
};

}  // namespace vireko
