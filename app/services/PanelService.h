// What the application delegate asks of the panels: one per display, in the display style.
#pragma once

#include "core/display/Geometry.h"
#include "core/model/DisplayStyleChoice.h"

#include <QtGlobal>
#include <optional>

namespace vireko {

// One panel per display, and the display style.
class PanelService {
public:
    virtual ~PanelService() = default;
    virtual void syncPanels() = 0;
    virtual void applyDisplayStyle(const DisplayStyleChoice& style) = 0;
    virtual void setCompareKey(qint64 keyCode) = 0;
    virtual void scheduleSettle() = 0;
    virtual std::optional<Rect> openDrawerFrame(quint32 display) const = 0;
    virtual void activeDisplayChanged(std::optional<quint32>) {}
};

}  // namespace vireko
