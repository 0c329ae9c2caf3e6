/*
 * Flips rectangles between Qt's downward y axis and an upward one whose zero lies at `bottom`,
 * such as the primary screen's lower edge.
 */
#include "app/compare/ScreenSpace.h"

#include <QGuiApplication>
#include <QScreen>

namespace vireko::ScreenSpace {

double primaryBottom()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return 0;
    const QRectF g = primary->geometry();
    return g.y() + g.height();
}

QRectF toQt(const Rect& r, double bottom)
{
    const Rect s = r.standardized();
    // With bottom 1080, y 100 and height 200 give 780; fromQt() turns that back into 100.
    return QRectF(s.origin.x, bottom - (s.origin.y + s.size.height), s.size.width, s.size.height);
}

Rect fromQt(const QRectF& r, double bottom)
{
    const QRectF n = r.normalized();
    return Rect(n.x(), bottom - (n.y() + n.height()), n.width(), n.height());
}

Rect visibleFrame(const QScreen& screen, double bottom)
{
    return fromQt(QRectF(screen.availableGeometry()), bottom);
}

}  // namespace vireko::ScreenSpace
