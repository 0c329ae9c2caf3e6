// The one conversion between the y-up screen space of the core geometry and Qt's y-down logical coordinates.
#include "app/platform/ScreenSpace.h"

#include <QGuiApplication>
#include <QScreen>

namespace vireko::ScreenSpace {

// Uses y plus height, since QRect's own bottom() is one less.
double primaryBottom()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return 0;
    const QRectF g = primary->geometry();
    return g.y() + g.height();
}

// With bottom 1080, a rectangle at y 100 and 200 high gets its Qt top at 1080 - 300 = 780.
QRectF toQt(const Rect& r, double bottom)
{
    const Rect s = r.standardized();
    return QRectF(s.origin.x, bottom - (s.origin.y + s.size.height), s.size.width, s.size.height);
}

// The same flip undoes itself: top 780 and height 200 give y 100 again.
Rect fromQt(const QRectF& r, double bottom)
{
    const QRectF n = r.normalized();
    return Rect(n.x(), bottom - (n.y() + n.height()), n.width(), n.height());
}

Point pointFromQt(const QPointF& p, double bottom)
{
    return Point{p.x(), bottom - p.y()};
}

// At ratio 2 and bottom 1080, pixel row 0 becomes 0.25 and then 1079.75, just inside the top edge.
Point pixelFromQt(const QPoint& pixel, double ratio, double bottom)
{
    return pointFromQt(QPointF(pixel.x() + 0.5, pixel.y() + 0.5) / ratio, bottom);
}

QPointF pointToQt(const Point& p, double bottom)
{
    return QPointF(p.x, bottom - p.y);
}

Rect visibleFrame(const QScreen& screen, double bottom)
{
    return fromQt(QRectF(screen.availableGeometry()), bottom);
}

}  // namespace vireko::ScreenSpace
