#include "app/compare/ComparePanel.h"

#include "app/platform/ScreenSpace.h"

#include <cmath>

namespace vireko {

ComparePanel::ComparePanel(CompareState& state, CompareView::Clock now)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint |
                           Qt::NoDropShadowWindowHint),
      view_(new CompareView(state, std::move(now), this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Compare"));
}

void ComparePanel::setFrame(const Rect& frame)
{
    // The reach may lie beyond the screen's edges; the window goes there unchanged.
    const QRectF r = ScreenSpace::toQt(frame);
    const int left = int(std::lround(r.left()));
    const int top = int(std::lround(r.top()));
    setGeometry(left, top, int(std::lround(r.right())) - left, int(std::lround(r.bottom())) - top);
}

Rect ComparePanel::frame() const
{
    return ScreenSpace::fromQt(QRectF(geometry()));
}

void ComparePanel::orderFront()
{
    // A window mapped now lands on top; one already shown is lifted over what was mapped since.
    if (isVisible())
        raise();
    else
        show();
}

void ComparePanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    view_->setGeometry(rect());
}

}  // namespace vireko
