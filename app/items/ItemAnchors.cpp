// The registry of item tiles on screen.
#include "app/items/ItemAnchors.h"

#include "app/canvas/Canvas.h"
#include "app/canvas/Node.h"
#include "app/platform/ScreenSpace.h"

#include <algorithm>

namespace vireko {

ItemAnchors::ItemAnchors(ToScreen toScreen) : toScreen_(std::move(toScreen))
{
    if (!toScreen_) toScreen_ = [](const QRectF& r) { return ScreenSpace::fromQt(r); };
}

ItemAnchors& ItemAnchors::shared()
{
    // Created on first use and never deleted, so tiles that unregister while the program exits
    // still find it.
    static ItemAnchors* anchors = new ItemAnchors;
    return *anchors;
}

void ItemAnchors::add(const QString& id, std::uint32_t display, const Node& node)
{
    auto& list = anchors_[id];
    std::erase_if(list, [&](const Anchor& a) { return a.node == &node; });
    // The list holds bare pointers that frame() and hit() follow, so a node has to be removed
    // before it is destroyed. Adding a node again replaces its entry and display.
    list.push_back(Anchor{&node, display});
}

QStringList ItemAnchors::shownIDs(std::uint32_t display) const
{
    QStringList ids;
    for (auto it = anchors_.begin(); it != anchors_.end(); ++it)
        if (std::any_of(it->begin(), it->end(), [&](const Anchor& a) {
                return a.display == display && !visibleGlobalRect(*a.node).isEmpty();
            }))
            ids.push_back(it.key());
    // A QHash has no fixed order; sorting makes the result repeatable.
    ids.sort();
    return ids;
}

void ItemAnchors::remove(const QString& id, const Node& node)
{
    const auto found = anchors_.find(id);
    if (found == anchors_.end()) return;
    std::erase_if(*found, [&](const Anchor& a) { return a.node == &node; });
    // contains() looks for the key alone, so an id without tiles must not keep an empty list.
    if (found->empty()) anchors_.erase(found);
}

QRectF ItemAnchors::visibleGlobalRect(const Node& node)
{
    const Canvas* canvas = node.canvas();
    if (!canvas) return {};
    QRectF rect = node.canvasRect();
    for (const Node* up = node.parent(); up; up = up->parent()) {
        if (!up->isVisible()) return {};
        // Clips are intersected in canvas coordinates. A path counts as its bounding box, so the
        // cut corners of a rounded clip still count as shown, and an empty path means no clipping.
        if (!up->clip().isEmpty()) rect &= up->toCanvas().mapRect(up->clip().boundingRect());
    }
    if (!node.isVisible()) return {};
    rect &= QRectF(QPointF(), canvas->size());
    if (rect.isEmpty()) return {};
    return rect.translated(canvas->mapToGlobal(QPoint(0, 0)));
}

std::optional<Rect> ItemAnchors::frame(const QString& id, std::uint32_t display) const
{
    for (const Anchor& anchor : anchors_.value(id)) {
        if (anchor.display != display || !anchor.node->canvas()) continue;
        const Canvas* canvas = anchor.node->canvas();
        // The earliest registered tile on the display wins. Its full frame is returned, including
        // parts that are clipped away, unlike in hit().
        return toScreen_(anchor.node->canvasRect().translated(canvas->mapToGlobal(QPoint(0, 0))));
    }
    return std::nullopt;
}

std::optional<QString> ItemAnchors::hit(const IdSet& ids, std::uint32_t display,
                                        Point point) const
{
    for (const QString& id : ids) {
        for (const Anchor& anchor : anchors_.value(id)) {
            if (anchor.display != display) continue;
            const QRectF visible = visibleGlobalRect(*anchor.node);
            if (visible.isEmpty()) continue;
            const Rect screen = toScreen_(visible);
            // The minimum edges belong to the tile and the maximum edges do not. Of two tiles
            // spanning 0 to 100 and 100 to 200, x = 100 hits the second.
            if (point.x >= screen.minX() && point.x < screen.maxX() && point.y >= screen.minY() &&
                point.y < screen.maxY())
                return id;
        }
    }
    return std::nullopt;
}

}  // namespace vireko
