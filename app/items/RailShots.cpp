// Pictures of the session-sidebar arrangement in the open drawer, drawn from the fixture shelf.
#include "app/canvas/Canvas.h"
#include "app/drawer/DrawerFixture.h"
#include "app/drawer/ShelfTips.h"
#include "app/drawer/ShelfView.h"
#include "app/items/ItemHost.h"
#include "app/items/RailFixture.h"
#include "app/items/SessionRailNode.h"
#include "app/items/ThumbnailNode.h"
#include "app/shots/ShotRegistry.h"

#include <QPainter>

namespace vireko {

namespace {

// A host that answers from the fixture: nothing is dragged or hovered, and no thumbnail is stored, so
// the cards show their kind's placeholder.
class ShotHost final : public ItemHost {
public:
    void click(const ShelfItem&, int) override {}
    void compareTapped(const ShelfItem&) override {}
    bool isDraggingOut() const override { return false; }
    void beginDragOut(const ShelfItem&, Size) override {}
    std::optional<QString> hoveredItemID() const override { return std::nullopt; }
    void setHoveredItem(std::optional<ShelfItem>) override {}
    QString thumbPath(const QString&) const override { return QString(); }
    std::optional<std::uint32_t> openScreen() const override { return DrawerFixture::display; }
    void appeared(const QString&, std::uint32_t) override {}
    void disappeared(const QString&, std::uint32_t) override {}
    void perform(ItemAction, const ShelfItem&) override {}
};

// `restOn`: the pointer rests on that item's tile until its tip shows.
QImage drawerWith(const shots::ShotContext& context, const RailState& state,
                  const std::optional<QString>& restOn = std::nullopt)
{
    ManualTimeline timeline(context.now);
    TipCenter tips(timeline);
    tips.canShow = [](std::uint32_t) { return true; };
    ShotHost host;
    ShelfViewHooks hooks;
    hooks.content.arrangement = [&state, &host](ShelfLayoutKind) {
        auto rail = std::make_unique<SessionRailNode>(RailActions{}, thumbnailTiles(host));
        rail->apply(state);
        return rail;
    };
    Canvas canvas(timeline);
    const DisplayLayout layout = DrawerFixture::notch();
    const Rect panel = layout.panelFrame();
    canvas.resize(int(panel.width()), int(panel.height()));
    // A canvas that is never shown gets no resize event: its root takes the size here.
    canvas.root().setFrame(QRectF(0, 0, panel.width(), panel.height()));
    auto& view = canvas.root().add<ShelfView>(canvas.driver(), DrawerFixture::display, hooks);
    view.setTips(&tips);
    ShelfViewInput in = DrawerFixture::open(layout);
    in.groupsEmpty = false;
    view.apply(in);
    canvas.render(1);
    if (restOn) {
        const ThumbnailNode* tile = nullptr;
        std::function<void(const Node&)> find = [&](const Node& n) {
            if (const auto* t = dynamic_cast<const ThumbnailNode*>(&n); t && t->item().id == *restOn)
                tile = t;
            for (const auto& child : n.children())
                find(*child);
        };
        find(view);
        if (tile) {
            tips.pointerMoved(QPointF(canvas.mapToGlobal(QPoint(0, 0))) + tile->canvasRect().center(), true);
            timeline.advance(1);
        }
    }
    const QImage drawn = canvas.render(2);
    // The picture is drawn at the canvas's own pixel ratio, so that the panel fills it as on screen.
    QImage out(drawn.size(), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(drawn.devicePixelRatio());
    out.fill(QColor(70, 84, 108));
    QPainter p(&out);
    p.drawImage(QPoint(), drawn);
    p.end();
    out.setDevicePixelRatio(1);
    return out;
}

VIREKO_SHOT("arrangement",
            [](const shots::ShotContext& c) { return drawerWith(c, RailFixture::state(Date(c.now))); });
VIREKO_SHOT("arrangement-tip", [](const shots::ShotContext& c) {
    RailState s = RailFixture::state(Date(c.now));
    ShelfItem& item = s.groups[0].turns[0].items[2];
    item.title = QStringLiteral("Welcome card, darker, with the three accent colours side by side.png");
    return drawerWith(c, s, item.id);
});
VIREKO_SHOT("arrangement-folded", [](const shots::ShotContext& c) {
    RailState s = RailFixture::state(Date(c.now));
    s.railSidebar = 300;
    s.collapsed.ids.insert(QStringLiteral("p3"));
    return drawerWith(c, s);
});

}  // namespace

}  // namespace vireko
