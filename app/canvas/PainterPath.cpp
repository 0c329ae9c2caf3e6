/*
 * Replays core outlines element by element into a QPainterPath, with coordinates unchanged and arc
 * angles negated; a drawer shape first gives its outline for a rectangle, then goes the same way.
 */
#include "app/canvas/PainterPath.h"

namespace vireko {

QPainterPath toPainterPath(const ShapePath& path)
{
    QPainterPath out;
    for (const PathElement& e : path.elements()) {
        switch (e.kind) {
            case PathElement::Kind::move:
                out.moveTo(e.to.x, e.to.y);
                break;
            case PathElement::Kind::line:
                out.lineTo(e.to.x, e.to.y);
                break;
            case PathElement::Kind::quad:
                out.quadTo(e.control.x, e.control.y, e.to.x, e.to.y);
                break;
            case PathElement::Kind::arc: {
                // Core angles turn clockwise on screen (toward +y); Qt's turn counter-clockwise.
                const QRectF box(e.center.x - e.radius, e.center.y - e.radius, 2 * e.radius, 2 * e.radius);
                // arcTo() joins the current point to the arc's start with a line, and an empty
                // path counts as standing at (0, 0): without this move, an outline that begins
                // with an arc would gain a line from the origin.
                if (out.elementCount() == 0) {
                    const Point start = e.arcPoint(e.startAngle);
                    out.moveTo(start.x, start.y);
                }
                // In degrees: a start of 0 and a sweep of 90 become 0 and -90, from the circle's
                // right side down to its bottom.
                out.arcTo(box, -e.startAngle, -e.sweep);
                break;
            }
            case PathElement::Kind::close:
                out.closeSubpath();
                break;
        }
    }
    return out;
}

QPainterPath shapePath(const DrawerShape& shape, const Rect& rect)
{
    return std::visit([&](const auto& s) { return toPainterPath(s.path(rect)); }, shape);
}

QPainterPath capsulePath(const QRectF& rect)
{
    QPainterPath path;
    // Half the shorter side: 40 by 10 gives a radius of 5, and a square becomes a circle.
    const double r = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, r, r);
    return path;
}

}  // namespace vireko
