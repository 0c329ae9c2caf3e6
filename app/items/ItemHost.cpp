// The shelf model as the tiles' host.
#include "app/items/ItemHost.h"
#include "app/items/DragLift.h"

#include "core/shelf/ShelfModel.h"

namespace vireko {

ShelfItemHost::ShelfItemHost(ShelfModel& model, const DragOutPort* dragOut) : model_(model), dragOut_(dragOut)
{
}

void ShelfItemHost::click(const ShelfItem& item, int count)
{
    model_.click(item, count);
}

void ShelfItemHost::compareTapped(const ShelfItem& item)
{
    model_.tapCompare(item);
}

// Takes no item, so the answer covers a drag-out of whichever item is under way. When a port was
// given, its answer alone counts.
bool ShelfItemHost::isDraggingOut() const
{
    // Without the drag-out port of its own, the shared lift record says whether a drag-out runs.
    return dragOut_ ? dragOut_->isActive() : DragLift::shared().liftedID().has_value();
}

void ShelfItemHost::beginDragOut(const ShelfItem& item, Size viewSize)
{
    model_.beginDragOut(item, viewSize);
}

std::optional<QString> ShelfItemHost::hoveredItemID() const
{
    const auto& hovered = model_.hoveredItem();
    // The id is copied out of the model's record, so the result stays valid when the hovered item
    // changes later. It is empty when no item is hovered.
    return hovered ? std::optional(hovered->id) : std::nullopt;
}

void ShelfItemHost::setHoveredItem(std::optional<ShelfItem> item)
{
    model_.setHoveredItem(std::move(item));
}

QString ShelfItemHost::thumbPath(const QString& id) const
{
    return model_.thumbPath(id);
}

std::optional<std::uint32_t> ShelfItemHost::openScreen() const
{
    return model_.openScreen();
}

void ShelfItemHost::appeared(const QString& id, std::uint32_t display)
{
    model_.itemAppeared(id, display);
}

void ShelfItemHost::disappeared(const QString& id, std::uint32_t display)
{
    model_.itemDisappeared(id, display);
}

// Each action ends in one call on the model, and nothing is returned to the tile. The switch has
// no default, so a compiler that checks enum switches can point out an action added without a
// case; at run time such an action would do nothing.
void ShelfItemHost::perform(ItemAction action, const ShelfItem& item)
{
    switch (action) {
        case ItemAction::preview:
            model_.quickLook(item);
            break;
        case ItemAction::compare:
            model_.compare(item);
            break;
        case ItemAction::open:
            model_.openExternally(item);
            break;
        case ItemAction::showInFolder:
            model_.revealInFinder(item);
            break;
        // Both entries end in the same call with the whole item, so this host makes no difference
        // between a link and a file.
        case ItemAction::copyLink:
        case ItemAction::copyPath:
            model_.copyPath(item);
            break;
        case ItemAction::copyImage:
            model_.copyImage(item);
            break;
        case ItemAction::hide:
            model_.hide(item);
            break;
        case ItemAction::remove:
            // The model deletes by list, so the single item is wrapped in one.
            model_.deleteItems({item});
            break;
    }
}

}  // namespace vireko
