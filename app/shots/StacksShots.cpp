// Pictures of the turn stacks and the edge column in the open drawer, drawn from the fixture shelf.
#include "app/canvas/Canvas.h"
#include "app/drawer/ShelfView.h"
#include "app/items/EdgeColumnNode.h"
#include "app/items/ItemHost.h"
#include "app/items/DragScrollerNode.h"
#include "app/items/TurnStacksNode.h"
#include "app/shots/FixturePictures.h"
#include "app/shots/ShotRegistry.h"
#include "tests/support/views/DrawerFixture.h"
#include "tests/support/views/ManualTimeline.h"
#include "tests/support/views/QuietItemHost.h"
#include "tests/support/views/RailFixture.h"
#include "tests/support/views/StacksFixture.h"

#include <QPainter>

namespace vireko {

namespace {

using Make = std::function<std::unique_ptr<Node>(ItemHost& host)>;

QImage drawerWith(const shots::ShotContext& context, const DisplayLayout& layout, LayoutChoice choice,
                  const Make& make, const std::function<void(Node&, ManualTimeline&)>& after = {})
{
    ManualTimeline timeline(context.now);
    QuietItemHost host(DrawerFixture::display,
                       shots::writeFixturePictures(context.scratch + QStringLiteral("/thumbnails"),
                                                   RailFixture::itemIDs(RailFixture::state(Date(context.now)))));
    Node* body = nullptr;
    ShelfViewHooks hooks;
    hooks.content.arrangement = [&](ShelfLayoutKind) {
        auto node = make(host);
        body = node.get();
        return node;
    };
    Canvas canvas(timeline);
    const Rect panel = layout.panelFrame();
    canvas.resize(int(panel.width()), int(panel.height()));
    // A canvas that is never shown gets no resize event: its root takes the size here.
    canvas.root().setFrame(QRectF(0, 0, panel.width(), panel.height()));
    auto& view = canvas.root().add<ShelfView>(canvas.driver(), DrawerFixture::display, hooks);
    ShelfViewInput in = DrawerFixture::open(layout);
    in.groupsEmpty = false;
    in.layoutChoice = choice;
    view.apply(in);
    canvas.render(1);
    // Let the decks deal and spread, and their pictures arrive.
    for (int i = 0; i < 120; ++i) {
        timeline.advance(1.0 / 60);
        canvas.driver().tick();
    }
    const auto settle = [&] {
        canvas.render(1);
        for (int i = 0; i < 60; ++i) {
            timeline.advance(1.0 / 60);
            canvas.driver().tick();
        }
    };
    shots::letThumbnailsArrive(settle);
    if (after && body) {
        after(*body, timeline);
        canvas.render(1);
        for (int i = 0; i < 120; ++i) {
            timeline.advance(1.0 / 60);
            canvas.driver().tick();
        }
        shots::letThumbnailsArrive(settle);
    }
    canvas.render(1);
    return shots::onDesktop(canvas.render(2));
}

// The fixture shelf with its items named after their pictures.
StacksState shelf(const shots::ShotContext& c)
{
    StacksState s = StacksFixture::state(Date(c.now));
    shots::nameAfterPictures(s.groups);
    return s;
}

Make stacks(bool vertical, StacksState state)
{
    return [vertical, state](ItemHost& host) {
        auto node = std::make_unique<TurnStacksNode>(vertical, StacksActions{}, thumbnailDeckCards(host));
        node->apply(state);
        return node;
    };
}

VIREKO_SHOT("arrangement-stacks", [](const shots::ShotContext& c) {
    return drawerWith(c, DrawerFixture::notch(), LayoutChoice::stacks, stacks(false, shelf(c)));
});
VIREKO_SHOT("arrangement-stacks-opened", [](const shots::ShotContext& c) {
    // A click opened the three-card deck; the second session is folded.
    StacksState s = shelf(c);
    s.fan.clickedOpen = QStringLiteral("p2");
    s.collapsed.ids.insert(QStringLiteral("s2"));
    // Scrolled on to the separator and the folded session's chip.
    return drawerWith(c, DrawerFixture::notch(), LayoutChoice::stacks, stacks(false, s), [](Node& body, ManualTimeline&) {
        if (auto* strip = dynamic_cast<TurnStacksNode*>(&body))
            strip->scroller().input(StripScroll::Input::line(520));
    });
});
// The open drawer on a plain external screen, drawn at twice the pixels as on a 2× screen.
VIREKO_SHOT("drawer-open-2x-stacks", [](const shots::ShotContext& c) {
    return drawerWith(c, DrawerFixture::hoverNotch(), LayoutChoice::stacks,
                      stacks(false, shelf(c)));
});
VIREKO_SHOT("arrangement-side-stacks", [](const shots::ShotContext& c) {
    return drawerWith(c, DrawerFixture::pill(PillSide::left), LayoutChoice::stacks,
                      stacks(true, shelf(c)));
});
VIREKO_SHOT("arrangement-column", [](const shots::ShotContext& c) {
    RailState state = RailFixture::state(Date(c.now));
    shots::nameAfterPictures(state.groups);
    return drawerWith(c, DrawerFixture::pill(PillSide::right), LayoutChoice::rail, [state](ItemHost& host) {
        auto node = std::make_unique<EdgeColumnNode>(RailActions{}, thumbnailTiles(host));
        node->apply(state);
        return node;
    });
});

}  // namespace

}  // namespace vireko
