// The "Software Update" window in its two kinds: the offer of a new version, and the status of checking,
// downloading and installing. The controller decides what closing means.
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <optional>

namespace vireko {

class UpdateController;

class UpdateWindowController : public QWidget {
    Q_OBJECT
public:
    enum class Kind { status, release };

    UpdateWindowController(UpdateController* controller, Kind kind);

    Kind kind() const { return kind_; }
    QWidget* view() const { return view_; }

    // Closes the window from the controller's side, which is not reported back as "Later".
    void close();
    // The frame while the window is on screen.
    std::optional<QRect> visibleFrame() const;
    // Sizes the window to its view and places it centred on `near`; a visible window stays as it is.
    void show(const std::optional<QRect>& near);
    using QWidget::show;
    // Whether the window offers its close button: always for the offer, only when ready for the status.
    bool closable() const;

    // Centres `window` on the anchor, kept inside the visible area of the anchor's screen; centred on the
    // primary screen without an anchor.
    static void position(QWidget* window, const std::optional<QRect>& near);
    // The origin for a window of `size` centred on `anchor` and kept inside `visible`; where the window is
    // larger than `visible`, its top and left edges meet the visible area's.
    static QPoint placedOrigin(QSize size, const QRect& anchor, const std::optional<QRect>& visible);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void followPhase();

    UpdateController* controller_;
    Kind kind_;
    bool closing_ = false;
    QWidget* view_ = nullptr;
};

}  // namespace vireko
