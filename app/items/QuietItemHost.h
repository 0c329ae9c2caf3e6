// An item host for pictures: nothing is dragged, hovered or stored, so the cards show their kind's
// placeholder, and every action goes nowhere.
#pragma once

#include "app/items/ItemHost.h"

#include <optional>

namespace vireko {

class QuietItemHost final : public ItemHost {
public:
    explicit QuietItemHost(std::optional<std::uint32_t> openScreen = std::nullopt) : openScreen_(openScreen) {}
    void click(const ShelfItem&, int) override {}
    void compareTapped(const ShelfItem&) override {}
    bool isDraggingOut() const override { return false; }
    void beginDragOut(const ShelfItem&, Size) override {}
    std::optional<QString> hoveredItemID() const override { return std::nullopt; }
    void setHoveredItem(std::optional<ShelfItem>) override {}
    QString thumbPath(const QString&) const override { return {}; }
    std::optional<std::uint32_t> openScreen() const override { return openScreen_; }
    void appeared(const QString&, std::uint32_t) override {}
    void disappeared(const QString&, std::uint32_t) override {}
    void perform(ItemAction, const ShelfItem&) override {}

private:
    std::optional<std::uint32_t> openScreen_;
};

}  // namespace vireko
