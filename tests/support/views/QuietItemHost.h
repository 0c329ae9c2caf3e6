// An item host for pictures: nothing is dragged, hovered or stored and every action goes nowhere; the cards
// show the pictures `thumbs` names, or their kind's placeholder without it.
#pragma once

#include "app/items/ItemHost.h"

#include <functional>
#include <optional>

namespace vireko {

class QuietItemHost final : public ItemHost {
public:
    explicit QuietItemHost(std::optional<std::uint32_t> openScreen = std::nullopt,
                           std::function<QString(const QString&)> thumbs = {})
        : openScreen_(openScreen), thumbs_(std::move(thumbs))
    {
    }
    void click(const ShelfItem&, int) override {}
    void compareTapped(const ShelfItem&) override {}
    bool isDraggingOut() const override { return false; }
    void beginDragOut(const ShelfItem&, Size) override {}
    std::optional<QString> hoveredItemID() const override { return std::nullopt; }
    void setHoveredItem(std::optional<ShelfItem>) override {}
    QString thumbPath(const QString& id) const override { return thumbs_ ? thumbs_(id) : QString(); }
    std::optional<std::uint32_t> openScreen() const override { return openScreen_; }
    void appeared(const QString&, std::uint32_t) override {}
    void disappeared(const QString&, std::uint32_t) override {}
    void perform(ItemAction, const ShelfItem&) override {}

private:
    std::optional<std::uint32_t> openScreen_;
    std::function<QString(const QString&)> thumbs_;
};

}  // namespace vireko
