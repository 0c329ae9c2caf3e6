#include "app/items/RailArrangement.h"

#include "app/canvas/AnimationScope.h"
#include "app/items/ItemHost.h"
#include "app/items/SessionRailNode.h"
#include "app/shelf/QtShelfPorts.h"
#include "app/shelf/ShelfModelAdapter.h"

#include <vector>

namespace vireko {

namespace {

class BoundRail final : public SessionRailNode {
public:
    BoundRail(ShelfModelAdapter& adapter, std::uint32_t display, std::function<Date()> now,
              RailTileFactory tiles, ResizeCursorTracker* cursors)
        : SessionRailNode(RailActions::from(adapter.model()), std::move(tiles), cursors),
          adapter_(adapter),
          display_(display),
          now_(std::move(now))
    {
        refresh();
        // What the rail shows: the groups and their dots, the chosen session and item, folds, the stored
        // width and whether this drawer is the open one.
        for (auto signal :
             {&ShelfModelAdapter::groupsChanged, &ShelfModelAdapter::versionChanged,
              &ShelfModelAdapter::unreadCountChanged, &ShelfModelAdapter::openScreenChanged,
              &ShelfModelAdapter::selectedSessionIDChanged, &ShelfModelAdapter::selectedItemIDChanged,
              &ShelfModelAdapter::collapsedChanged, &ShelfModelAdapter::railSidebarChanged})
            connections_.push_back(QObject::connect(&adapter, signal, [this] { refresh(); }));
    }
    ~BoundRail() override
    {
        for (const auto& c : connections_)
            QObject::disconnect(c);
    }

private:
    void refresh()
    {
        const RailState state = RailState::from(adapter_.model(), display_, now_ ? now_() : Date());
        // What the model changed inside an animation (a fold) moves with that animation.
        if (const Animation* animation = ChangeAnimator::current()) {
            AnimationScope scope(*animation);
            apply(state);
        } else {
            apply(state);
        }
    }

    ShelfModelAdapter& adapter_;
    std::uint32_t display_;
    std::function<Date()> now_;
    std::vector<QMetaObject::Connection> connections_;
};

}  // namespace

std::function<std::unique_ptr<Node>(ShelfLayoutKind)> railArrangement(ShelfModelAdapter& adapter,
                                                                      std::uint32_t display,
                                                                      std::function<Date()> now,
                                                                      RailTileFactory tiles,
                                                                      ResizeCursorTracker* cursors)
{
    // The tiles report to the shelf model through one host, kept as long as the arrangement maker.
    auto host = std::make_shared<ShelfItemHost>(adapter.model());
    return [&adapter, display, now, tiles, host, cursors](ShelfLayoutKind kind) -> std::unique_ptr<Node> {
        if (kind != ShelfLayoutKind::rail) return std::make_unique<Node>();
        RailTileFactory make = tiles ? tiles : thumbnailTiles(*host);
        return std::make_unique<BoundRail>(
            adapter, display, now,
            [make, host](auto&&... args) { return make(std::forward<decltype(args)>(args)...); }, cursors);
    };
}

}  // namespace vireko
