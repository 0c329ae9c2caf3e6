/*
 * Copies what the shelf model holds into a RailState, wraps what it can be asked to do in
 * RailActions, and makes the tiles that draw the items. The state is a snapshot: from() has to run
 * again after a model change, and lookups such as current() read only the copy. The actions and
 * the thumbnail tiles hold references instead, so the model and the item host must outlive them.
 */
#include "app/items/RailState.h"

#include "app/canvas/PainterPath.h"
#include "app/canvas/ShelfStyle.h"
#include "app/items/ThumbnailNode.h"
#include "core/shelf/ShelfModel.h"

#include <QPainter>

namespace vireko {

// The pointer leads into this state's own groups, so it must not be kept past a change to them. An
// ID that matches no group gives null, just as no ID does.
const SessionGroup* RailState::current() const
{
    if (!currentID) return nullptr;
    for (const SessionGroup& g : groups)
        if (g.id() == *currentID) return &g;
    return nullptr;
}

int RailState::unreadOf(const QString& group) const
{
    const auto it = unread.find(group);
    return it == unread.end() ? 0 : it->second;
}

RailState RailState::from(const ShelfModel& model, std::uint32_t display, Date now)
{
    RailState s;
    s.groups = model.groups();
    if (const SessionGroup* g = model.currentGroup()) s.currentID = g->id();
    s.selectedItemID = model.selectedItemID();
    s.collapsed = model.collapsed();
    for (const SessionGroup& g : s.groups) {
        // Every group gets an entry, even with a count of 0, so unreadOf() falls back to 0 only
        // for a group this snapshot does not hold.
        s.unread[g.id()] = model.dotCount(g);
        for (const Turn& t : g.turns)
            for (const ShelfItem& item : t.items)
                if (model.hasDot(item)) s.dots.insert(item.id);
    }
    s.railSidebar = model.railSidebar();
    s.open = model.openScreen() == display;
    s.display = display;
    s.now = now;
    return s;
}

RailActions RailActions::from(ShelfModel& model)
{
    RailActions a;
    a.toggleFold = [&model](const QString& id) { model.toggleFold(id); };
    a.selectSession = [&model](const QString& id) { model.selectSession(id); };
    a.clearSelection = [&model] { model.clearSelection(); };
    a.setSidebarWidth = [&model](double w) { model.setSidebarWidth(w); };
    a.setRailColumns = [&model](int n) { model.setRailColumns(n); };
    a.deleteItems = [&model](const QList<ShelfItem>& items) { model.deleteItems(items); };
    return a;
}

namespace {

class PlainTile final : public Node {
public:
    PlainTile(ShelfItem item, const RailTileLook& look) : item_(std::move(item)), look_(look)
    {
        setAccessibleName(item_.title);
        setAccessibleRole(QAccessible::Button);
    }
    void paint(QPainter& p) override
    {
        // The title takes its 18 points from the bottom of the tile: at 100 high the card ends at
        // 82 and the text runs from 86 to 100.
        const double titleH = look_.showsTitle ? 18 : 0;
        const QRectF card(0, 0, frame().width(), frame().height() - titleH);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ShelfStyle::thumbnailFill());
        p.drawRoundedRect(card, 8, 8);
        if (look_.selected) {
            p.setPen(QPen(ShelfStyle::accent(), 2));
            p.setBrush(Qt::NoBrush);
            // A 2-point pen straddles its path, so the path lies 1 point in to keep the ring
            // inside the card; the radius shrinks from 8 to 7 to match.
            p.drawRoundedRect(card.adjusted(1, 1, -1, -1), 7, 7);
        }
        if (look_.dot) {
            p.setPen(Qt::NoPen);
            p.setBrush(ShelfStyle::accent());
            p.drawEllipse(QRectF(card.right() - 12, 6, 6, 6));
        }
        if (look_.showsTitle) {
            p.setFont(ShelfStyle::smallFont());
            p.setPen(ShelfStyle::secondaryText());
            const QRectF line(0, card.bottom() + 4, frame().width(), titleH - 4);
            p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(item_.title, Qt::ElideMiddle, int(line.width())));
        }
    }

private:
    ShelfItem item_;
    RailTileLook look_;
};

}  // namespace

RailTileFactory plainTiles()
{
    // The size is ignored here: PlainTile paints to whatever frame it is given.
    return [](const ShelfItem& item, QSizeF, const RailTileLook& look) {
        return std::make_unique<PlainTile>(item, look);
    };
}

RailTileFactory thumbnailTiles(ItemHost& host)
{
    return [&host](const ShelfItem& item, QSizeF size, const RailTileLook& look) -> std::unique_ptr<Node> {
        ThumbnailNode::Options options;
        options.selected = look.selected;
        options.dot = look.dot;
        options.showsTitle = look.showsTitle;
        options.tracksVisibility = true;
        options.dragsOut = true;
        options.showsTip = true;
        options.display = look.display;
        return std::make_unique<ThumbnailNode>(host, item, size, options);
    };
}

}  // namespace vireko
