// Dragging a shelf item out to another application over XDND: the item's file (or a link file for a
// remote item) as a file URL, a copy only, with the lifted card as the picture under the pointer.
#pragma once

#include "app/items/DragLift.h"
#include "core/shelf/ShelfPorts.h"

#include <QImage>
#include <QPoint>
#include <functional>

namespace vireko {

class Thumbnailer;

class QtDragOut final : public DragOutPort {
public:
    explicit QtDragOut(Thumbnailer* thumbnailer = nullptr);

    // Called when a drag ends, whatever became of it (the shelf model's dragOutEnded()).
    std::function<void()> onEnd;

    bool isActive() const override { return active_; }
    bool begin(const ShelfItem& item, const QString& itemsDir, Size viewSize) override;

    struct Picture {
        QImage image;
        QPoint hotSpot;  // in the image's points
    };
    // The lift picture when the pending lift is for this item and draws one: the card under the pointer
    // where the shelf shows it, less how far the pointer moved. Else the fallback (the cached thumbnail or
    // the file's icon) fitted into 120 points without enlarging it, 64 points when it has no size,
    // centred on the pointer.
    static Picture picture(const std::optional<DragLift::Pending>& pending, const QString& itemID,
                           const QImage& fallback);

private:
    Thumbnailer* thumbnailer_;
    bool active_ = false;
};

}  // namespace vireko
