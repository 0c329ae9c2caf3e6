// Pictures of the session-sidebar arrangement in the open drawer, drawn from the fixture shelf.
#include "app/canvas/Canvas.h"
#include "app/drawer/ShelfTips.h"
#include "app/drawer/ShelfView.h"
#include "app/items/ItemHost.h"
#include "app/items/SessionRailNode.h"
#include "app/items/ThumbnailNode.h"
#include "app/shots/FixturePictures.h"
#include "app/shots/ShotRegistry.h"
#include "tests/support/views/DrawerFixture.h"
#include "tests/support/views/ManualTimeline.h"
#include "tests/support/views/QuietItemHost.h"
#include "tests/support/views/RailFixture.h"

#include <QPainter>

namespace vireko {

namespace {

// `restOn`: the pointer rests on that item's tile until its tip shows.
QImage drawerWith(const shots::ShotContext& context, const RailState& state,
                  const std::optional<QString>& restOn = std::nullopt,
                  const DisplayLayout& layout = DrawerFixture::notch())
{
    ManualTimeline timeline(context.now);
    TipCenter tips(timeline);
    tips.canShow = [](std::uint32_t) { return true; };
    QuietItemHost host(DrawerFixture::display,
                       shots::writeFixturePictures(context.scratch + QStringLiteral("/thumbnails"),
                                                   RailFixture::itemIDs(state)));
    ShelfViewHooks hooks;
    hooks.content.arrangement = [&state, &host](ShelfLayoutKind) {
        auto rail = std::make_unique<SessionRailNode>(RailActions{}, thumbnailTiles(host));
        rail->apply(state);
        return rail;
    };
    Canvas canvas(timeline);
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
    shots::letThumbnailsArrive([&] {
        for (int i = 0; i < 60; ++i) {
            timeline.advance(1.0 / 60);
            canvas.driver().tick();
        }
        canvas.render(1);
    });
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
    return shots::onDesktop(canvas.render(2));
}

// The fixture shelf with its items named after their pictures.
RailState shelf(const shots::ShotContext& c)
{
    RailState s = RailFixture::state(Date(c.now));
    shots::nameAfterPictures(s.groups);
    return s;
}

VIREKO_SHOT("arrangement", [](const shots::ShotContext& c) { return drawerWith(c, shelf(c)); });
VIREKO_SHOT("arrangement-tip", [](const shots::ShotContext& c) {
    RailState s = shelf(c);
    ShelfItem& item = s.groups[0].turns[0].items[2];
    item.title = QStringLiteral("Welcome card, darker, with the three accent colours side by side.png");
    return drawerWith(c, s, item.id);
});
// The open drawer on a plain external screen, drawn at twice the pixels as on a 2× screen.
VIREKO_SHOT("drawer-open-2x-sessions", [](const shots::ShotContext& c) {
    return drawerWith(c, shelf(c), std::nullopt, DrawerFixture::hoverNotch());
});
VIREKO_SHOT("arrangement-folded", [](const shots::ShotContext& c) {
    RailState s = shelf(c);
    s.railSidebar = 300;
    s.collapsed.ids.insert(QStringLiteral("p3"));
    return drawerWith(c, s);
});

}  // namespace

}  // namespace vireko
