#include "app/update/UpdateWindowController.h"

#include "app/update/UpdateController.h"
#include "app/update/UpdateStatusView.h"
#include "app/update/UpdateView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace vireko {

UpdateWindowController::UpdateWindowController(UpdateController* controller, Kind kind)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      controller_(controller),
      kind_(kind)
{
    setWindowTitle(u"Software Update"_s);
    setObjectName(kind == Kind::release ? u"updateRelease"_s : u"updateStatus"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (kind == Kind::release)
        view_ = new UpdateView(controller, this);
    else
        view_ = new UpdateStatusView(controller, this);
    layout->addWidget(view_);
    setWindowFlag(Qt::WindowCloseButtonHint, closable());
    if (kind == Kind::status)
        connect(controller, &UpdateController::phaseChanged, this, &UpdateWindowController::followPhase);
}

bool UpdateWindowController::closable() const
{
    if (kind_ == Kind::release) return true;
    const auto& phase = controller_->phase();
    return phase && phase->kind == UpdateController::Phase::Kind::ready;
}

// The close button shows only while the staged update waits; changing the hint re-creates the native
// window, so it is changed only when it really changes, and the window keeps its place.
void UpdateWindowController::followPhase()
{
    const bool wanted = closable();
    if (wanted == windowFlags().testFlag(Qt::WindowCloseButtonHint)) return;
    const bool wasVisible = isVisible();
    const QPoint place = pos();
    setWindowFlag(Qt::WindowCloseButtonHint, wanted);
    if (wasVisible) {
        move(place);
        QWidget::show();
    }
}

void UpdateWindowController::close()
{
    closing_ = true;
    QWidget::close();
    closing_ = false;
}

void UpdateWindowController::closeEvent(QCloseEvent* event)
{
    if (closing_) return event->accept();
    // Before the update is ready the only way out of the status window is "Cancel".
    if (!closable()) return event->ignore();
    event->accept();
    controller_->later();
}

std::optional<QRect> UpdateWindowController::visibleFrame() const
{
    if (!isVisible()) return std::nullopt;
    return frameGeometry();
}

void UpdateWindowController::show(const std::optional<QRect>& near)
{
    if (isVisible()) return;
    adjustSize();
    position(this, near);
    QWidget::show();
    raise();
    if (QGuiApplication::applicationState() == Qt::ApplicationActive) activateWindow();
}

QPoint UpdateWindowController::placedOrigin(QSize size, const QRect& anchor,
                                            const std::optional<QRect>& visible)
{
    const QPointF centre = QRectF(anchor).center();
    const QPoint wanted(int(std::lround(centre.x() - size.width() / 2.0)),
                        int(std::lround(centre.y() - size.height() / 2.0)));
    if (!visible) return wanted;
    // Per axis; y grows downwards here, so the top edge is the bound that wins for a tall window.
    const int x =
        std::min(visible->x() + visible->width() - size.width(), std::max(wanted.x(), visible->x()));
    const int y =
        std::max(visible->y(), std::min(wanted.y(), visible->y() + visible->height() - size.height()));
    return {x, y};
}

void UpdateWindowController::position(QWidget* window, const std::optional<QRect>& near)
{
    const QSize size = window->frameGeometry().size();
    if (!near) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
        }
        return;
    }
    std::optional<QRect> visible;
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().intersects(*near)) {
            visible = screen->availableGeometry();
            break;
        }
    }
    if (!visible && QGuiApplication::primaryScreen())
        visible = QGuiApplication::primaryScreen()->availableGeometry();
    window->move(placedOrigin(size, *near, visible));
}

}  // namespace vireko
