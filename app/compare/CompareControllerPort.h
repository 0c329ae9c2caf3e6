// The compare controller as the shelf model's compare port: the display becomes a screen, the stored
// thumbnail's path a picture.
#pragma once

#include "app/compare/CompareController.h"
#include "core/shelf/ShelfPorts.h"

#include <cstdint>
#include <functional>

class QScreen;

namespace vireko {

class CompareControllerPort final : public ComparePort {
public:
    // The screen of a display number; nothing (or no function) means the primary screen.
    using ScreenFor = std::function<const QScreen*(std::optional<std::uint32_t> display)>;

    // The controller outlives the port.
    explicit CompareControllerPort(CompareController& controller, ScreenFor screenFor = {});

    bool isOpen() const override { return controller_.isOpen(); }
    bool isPanelVisible() const override { return controller_.isPanelVisible(); }
    void close() override { controller_.close(); }
    void handle(ShelfKey key) override { controller_.handle(key); }
    std::optional<CompareEntry> shownEntry() const override { return controller_.shownEntry(); }
    void open(const QList<CompareEntry>& entries, const QString& title, FrameSource source,
              std::optional<Rect> drawer, std::optional<std::uint32_t> display,
              const QString& placeholder) override;
    void update(const QString& title, const QList<CompareEntry>& entries) override
    {
        controller_.update(title, entries);
    }

private:
    CompareController& controller_;
    ScreenFor screenFor_;
};

}  // namespace vireko
