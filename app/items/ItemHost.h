// What a thumbnail tile asks of the shelf: clicks, hover, drag-out, seen marks and the menu's actions. The
// application forwards to the shelf model; tests record the calls.
#pragma once

#include "core/display/Geometry.h"
#include "core/items/ItemMenu.h"
#include "core/model/ShelfItem.h"

#include "core/shelf/ShelfPorts.h"

#include <cstdint>
#include <optional>

namespace vireko {

class ShelfModel;

class ItemHost {
public:
    // Virtual, so that an implementation can be destroyed through a pointer to this interface.
    virtual ~ItemHost() = default;
    virtual void click(const ShelfItem& item, int count) = 0;
    virtual void compareTapped(const ShelfItem& item) = 0;
    virtual bool isDraggingOut() const = 0;
    virtual void beginDragOut(const ShelfItem& item, Size viewSize) = 0;
    // Gives just the id, empty when nothing is hovered, while the setter takes the whole item.
    virtual std::optional<QString> hoveredItemID() const = 0;
    virtual void setHoveredItem(std::optional<ShelfItem> item) = 0;
    virtual QString thumbPath(const QString& id) const = 0;
    virtual std::optional<std::uint32_t> openScreen() const = 0;
    // Reported per id and display, so one item with tiles on two displays is told apart.
    // disappeared() takes the same pair.
    virtual void appeared(const QString& id, std::uint32_t display) = 0;
    virtual void disappeared(const QString& id, std::uint32_t display) = 0;
    virtual void perform(ItemAction action, const ShelfItem& item) = 0;
};

// The shelf model behind the tiles.
class ShelfItemHost final : public ItemHost {
public:
    // dragOut may be null; isDraggingOut() then reads the shared lift record instead.
    explicit ShelfItemHost(ShelfModel& model, const DragOutPort* dragOut = nullptr);
    void click(const ShelfItem& item, int count) override;
    void compareTapped(const ShelfItem& item) override;
    bool isDraggingOut() const override;
    void beginDragOut(const ShelfItem& item, Size viewSize) override;
    std::optional<QString> hoveredItemID() const override;
    void setHoveredItem(std::optional<ShelfItem> item) override;
    QString thumbPath(const QString& id) const override;
    std::optional<std::uint32_t> openScreen() const override;
    void appeared(const QString& id, std::uint32_t display) override;
    void disappeared(const QString& id, std::uint32_t display) override;
    void perform(ItemAction action, const ShelfItem& item) override;

private:
    // A reference that the host does not own: the model has to outlive it, since the calls go
    // straight through.
    ShelfModel& model_;
    // Not owned either, and read on each isDraggingOut(), so a port that was given must live as
    // long as the host.
    const DragOutPort* dragOut_;
};

}  // namespace vireko
