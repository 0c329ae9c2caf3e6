// The shared lift state of drag-outs.
#include "app/items/DragLift.h"

namespace vireko {

DragLift& DragLift::shared()
{
    // Never deleted, so it stays usable while other static objects are destroyed at exit.
    static DragLift* lift = new DragLift;
    return *lift;
}

void DragLift::setLiftedID(std::optional<QString> id)
{
    if (id == liftedID_) return;
    liftedID_ = std::move(id);
    Q_EMIT liftedChanged();
}

void DragLift::lift(const QString& id, QSizeF relative)
{
    // A hover on another item would bring the wrong point and picture, so anything pending is
    // dropped.
    if (hover && hover->itemID == id)
        pending = Pending{id, hover->point, relative, hover->render, hover->source};
    else
        pending.reset();
}

std::optional<DragLift::Pending> DragLift::takePending()
{
    auto taken = std::move(pending);
    // Moving from an optional leaves it engaged.
    pending.reset();
    return taken;
}

}  // namespace vireko
