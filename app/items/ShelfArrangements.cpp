#include "app/items/ShelfArrangements.h"

#include "app/canvas/AnimationScope.h"
#include "app/items/EdgeColumnNode.h"
#include "app/items/ItemHost.h"
#include "app/items/SessionRailNode.h"
#include "app/items/TurnStacksNode.h"
#include "app/shelf/QtShelfPorts.h"
#include "app/shelf/ShelfModelAdapter.h"

#include <vector>

namespace vireko {

namespace {

using Signal = void (ShelfModelAdapter::*)();

// An arrangement view kept in step with the shelf model: after each of the model's signals that the view
// shows, it is given a fresh state taken from the model, and what the model changed inside an animation
// (a fold) moves with that animation. Every layout kind binds the model through this one class.
template <class View, class State>
class Bound final : public View {
public:
    template <class... Args>
    Bound(ShelfModelAdapter& adapter, std::uint32_t display, std::function<Date()> now,
          std::initializer_list<Signal> signals, Args&&... view)
        : View(std::forward<Args>(view)...), adapter_(adapter), display_(display), now_(std::move(now))
    {
        refresh();
        for (Signal signal : signals)
            connections_.push_back(QObject::connect(&adapter, signal, [this] { refresh(); }));
    }
    ~Bound() override
    {
        for (const auto& c : connections_)
            QObject::disconnect(c);
    }

private:
    void refresh()
    {
        const State state = State::from(adapter_.model(), display_, now_ ? now_() : Date());
        if (const Animation* animation = ChangeAnimator::current()) {
            AnimationScope scope(*animation);
            View::apply(state);
        } else {
            View::apply(state);
        }
    }

    ShelfModelAdapter& adapter_;
    std::uint32_t display_;
    std::function<Date()> now_;
    std::vector<QMetaObject::Connection> connections_;
};

// What each view shows of the model: the groups and their dots, whether this drawer is the open one, the
// chosen item and the folds; the one-session views also the chosen session, the rail its stored width,
// the stacks the fanned deck and whether hovering is held still.
constexpr std::initializer_list<Signal> railSignals = {
    &ShelfModelAdapter::groupsChanged,          &ShelfModelAdapter::versionChanged,
    &ShelfModelAdapter::unreadCountChanged,     &ShelfModelAdapter::openScreenChanged,
    &ShelfModelAdapter::selectedSessionIDChanged, &ShelfModelAdapter::selectedItemIDChanged,
    &ShelfModelAdapter::collapsedChanged,       &ShelfModelAdapter::railSidebarChanged};
constexpr std::initializer_list<Signal> columnSignals = {
    &ShelfModelAdapter::groupsChanged,          &ShelfModelAdapter::versionChanged,
    &ShelfModelAdapter::unreadCountChanged,     &ShelfModelAdapter::openScreenChanged,
    &ShelfModelAdapter::selectedSessionIDChanged, &ShelfModelAdapter::selectedItemIDChanged,
    &ShelfModelAdapter::collapsedChanged};
constexpr std::initializer_list<Signal> stacksSignals = {
    &ShelfModelAdapter::groupsChanged,      &ShelfModelAdapter::versionChanged,
    &ShelfModelAdapter::unreadCountChanged, &ShelfModelAdapter::openScreenChanged,
    &ShelfModelAdapter::selectedItemIDChanged, &ShelfModelAdapter::collapsedChanged,
    &ShelfModelAdapter::fanChanged,         &ShelfModelAdapter::hoverFrozenChanged};

// A factory that keeps the host it reports to alive for as long as any copy of it.
template <class Factory>
Factory keeping(Factory make, std::shared_ptr<ShelfItemHost> host)
{
    return [make = std::move(make), host = std::move(host)](auto&&... args) {
        return make(std::forward<decltype(args)>(args)...);
    };
}

}  // namespace

std::function<std::unique_ptr<Node>(ShelfLayoutKind)> shelfArrangements(ShelfModelAdapter& adapter,
                                                                         std::uint32_t display,
                                                                         std::function<Date()> now,
                                                                         ResizeCursorTracker* cursors)
{
    // The cards and tiles report to the shelf model through one host, kept as long as the maker.
    auto host = std::make_shared<ShelfItemHost>(adapter.model());
    return [&adapter, display, now, host, cursors](ShelfLayoutKind kind) -> std::unique_ptr<Node> {
        switch (kind) {
            case ShelfLayoutKind::rail:
                return std::make_unique<Bound<SessionRailNode, RailState>>(
                    adapter, display, now, railSignals, RailActions::from(adapter.model()),
                    keeping(thumbnailTiles(*host), host), cursors);
            case ShelfLayoutKind::stacks:
            case ShelfLayoutKind::sideStacks:
                return std::make_unique<Bound<TurnStacksNode, StacksState>>(
                    adapter, display, now, stacksSignals, kind == ShelfLayoutKind::sideStacks,
                    StacksActions::from(adapter, display), keeping(thumbnailDeckCards(*host), host));
            case ShelfLayoutKind::column:
                return std::make_unique<Bound<EdgeColumnNode, RailState>>(
                    adapter, display, now, columnSignals, RailActions::from(adapter.model()),
                    keeping(thumbnailTiles(*host), host));
        }
        return std::make_unique<Node>();
    };
}

}  // namespace vireko
