// Pictures of the session-sidebar arrangement in the open drawer, drawn from the fixture shelf.
#include "app/canvas/Canvas.h"
#include "app/drawer/DrawerFixture.h"
#include "app/drawer/ShelfView.h"
#include "app/items/RailFixture.h"
#include "app/items/SessionRailNode.h"
#include "app/shots/ShotRegistry.h"

#include <QPainter>

namespace vireko {

namespace {

QImage drawerWith(const shots::ShotContext& context, const RailState& state)
{
    ManualTimeline timeline(context.now);
    ShelfViewHooks hooks;
    hooks.content.arrangement = [&state](ShelfLayoutKind) {
        auto rail = std::make_unique<SessionRailNode>(RailActions{});
        rail->apply(state);
        return rail;
    };
    Canvas canvas(timeline);
    const DisplayLayout layout = DrawerFixture::notch();
    const Rect panel = layout.panelFrame();
    canvas.resize(int(panel.width()), int(panel.height()));
    auto& view = canvas.root().add<ShelfView>(canvas.driver(), DrawerFixture::display, hooks);
    ShelfViewInput in = DrawerFixture::open(layout);
    in.groupsEmpty = false;
    view.apply(in);
    canvas.render(1);
    const QImage drawn = canvas.render(2);
    QImage out(drawn.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(QColor(70, 84, 108));
    QPainter p(&out);
    p.drawImage(QPoint(), drawn);
    p.end();
    return out;
}

VIREKO_SHOT("arrangement", [](const shots::ShotContext& c) { return drawerWith(c, RailFixture::state(Date(c.now))); });
VIREKO_SHOT("arrangement-folded", [](const shots::ShotContext& c) {
    RailState s = RailFixture::state(Date(c.now));
    s.railSidebar = 300;
    s.collapsed.ids.insert(QStringLiteral("p3"));
    return drawerWith(c, s);
});

}  // namespace

}  // namespace vireko
