// The item views' ports for the shelf model's adapter.
#include "app/items/QtItemPorts.h"

#include "app/items/ItemAnchors.h"
#include "app/items/QtDragOut.h"

namespace vireko {

ItemViewPorts qtItemPorts()
{
    return ItemViewPorts{ItemAnchors::shared(),
                         [](std::function<void()> ended) -> std::unique_ptr<DragOutPort> {
                             auto dragOut = std::make_unique<QtDragOut>();
                             dragOut->onEnd = std::move(ended);
                             return dragOut;
                         }};
}

}  // namespace vireko
