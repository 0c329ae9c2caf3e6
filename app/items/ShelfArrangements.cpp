#include "app/items/ShelfArrangements.h"

#include "app/items/EdgeColumnNode.h"
#include "app/items/ItemHost.h"
#include "app/items/TurnStacksNode.h"
#include "app/shelf/ShelfModelAdapter.h"

#include <vector>

namespace vireko {

namespace {

// Calls `refresh` after each of the model's signals that the arrangement shows, until it goes.
class Binding {
public:
    Binding(ShelfModelAdapter& adapter, std::initializer_list<void (ShelfModelAdapter::*)()> signals,
            const std::function<void()>& refresh)
    {
        for (auto signal : signals) connections_.push_back(QObject::connect(&adapter, signal, refresh));
    }
    ~Binding()
    {
        for (const auto& c : connections_) QObject::disconnect(c);
    }
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

private:
    std::vector<QMetaObject::Connection> connections_;
};

class BoundStacks final : public TurnStacksNode {
public:
    BoundStacks(ShelfModelAdapter& adapter, std::uint32_t display, std::function<Date()> now, bool vertical,
                DeckCardFactory cards)
        : TurnStacksNode(vertical, StacksActions::from(adapter, display), std::move(cards)),
          adapter_(adapter),
          display_(display),
          now_(std::move(now)),
          binding_(adapter,
                   {&ShelfModelAdapter::groupsChanged, &ShelfModelAdapter::versionChanged,
                    &ShelfModelAdapter::unreadCountChanged, &ShelfModelAdapter::openScreenChanged,
                    &ShelfModelAdapter::selectedItemIDChanged, &ShelfModelAdapter::collapsedChanged,
                    &ShelfModelAdapter::fanChanged, &ShelfModelAdapter::hoverFrozenChanged},
                   [this] { refresh(); })
    {
        refresh();
    }

private:
    void refresh() { apply(StacksState::from(adapter_.model(), display_, now_ ? now_() : Date())); }

    ShelfModelAdapter& adapter_;
    std::uint32_t display_;
    std::function<Date()> now_;
    Binding binding_;
};

class BoundColumn final : public EdgeColumnNode {
public:
    BoundColumn(ShelfModelAdapter& adapter, std::uint32_t display, std::function<Date()> now, RailTileFactory tiles)
        : EdgeColumnNode(RailActions::from(adapter.model()), std::move(tiles)),
          adapter_(adapter),
          display_(display),
          now_(std::move(now)),
          binding_(adapter,
                   {&ShelfModelAdapter::groupsChanged, &ShelfModelAdapter::versionChanged,
                    &ShelfModelAdapter::unreadCountChanged, &ShelfModelAdapter::openScreenChanged,
                    &ShelfModelAdapter::selectedSessionIDChanged, &ShelfModelAdapter::selectedItemIDChanged,
                    &ShelfModelAdapter::collapsedChanged},
                   [this] { refresh(); })
    {
        refresh();
    }

private:
    void refresh() { apply(RailState::from(adapter_.model(), display_, now_ ? now_() : Date())); }

    ShelfModelAdapter& adapter_;
    std::uint32_t display_;
    std::function<Date()> now_;
    Binding binding_;
};

}  // namespace

std::function<std::unique_ptr<Node>(ShelfLayoutKind)> shelfArrangements(ShelfModelAdapter& adapter,
                                                                         std::uint32_t display,
                                                                         std::function<Date()> now,
                                                                         ResizeCursorTracker* cursors)
{
    auto rail = railArrangement(adapter, display, now, {}, cursors);
    // The cards and tiles report to the shelf model through one host, kept as long as the maker.
    auto host = std::make_shared<ShelfItemHost>(adapter.model());
    return [&adapter, display, now, rail, host](ShelfLayoutKind kind) -> std::unique_ptr<Node> {
        switch (kind) {
            case ShelfLayoutKind::rail:
                return rail(kind);
            case ShelfLayoutKind::stacks:
            case ShelfLayoutKind::sideStacks: {
                DeckCardFactory make = thumbnailDeckCards(*host);
                return std::make_unique<BoundStacks>(
                    adapter, display, now, kind == ShelfLayoutKind::sideStacks,
                    [make, host](auto&&... args) { return make(std::forward<decltype(args)>(args)...); });
            }
            case ShelfLayoutKind::column: {
                RailTileFactory make = thumbnailTiles(*host);
                return std::make_unique<BoundColumn>(
                    adapter, display, now,
                    [make, host](auto&&... args) { return make(std::forward<decltype(args)>(args)...); });
            }
        }
        return std::make_unique<Node>();
    };
}

}  // namespace vireko
