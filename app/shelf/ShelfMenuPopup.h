// The shelf's menus on screen: rows of the shelf model made into a QMenu, hung below the pressed control (or
// above it where it would not fit), with the model told while it is open.
#pragma once

#include "core/shelf/MenuRow.h"
#include "core/shelf/ShelfModel.h"

#include <QPoint>
#include <QRect>
#include <memory>
#include <optional>

class QMenu;
class QScreen;

namespace vireko::ShelfMenuPopup {

// Where the menu's top-left corner goes, in Qt's global coordinates, for a control's global rectangle on a
// screen whose available area is `available` (none: no screen, the menu always hangs below).
QPoint position(const QRect& control, const std::optional<QRect>& available, int menuHeight);

// A menu of the rows; counts follow the title after two spaces, in the secondary colour with tabular
// digits, and a row that deletes is drawn as such.
std::unique_ptr<QMenu> build(const QList<MenuRow>& rows);

// Shows the rows and returns when the menu has closed; without a control it opens at the pointer.
void show(ShelfModel& model, const QList<MenuRow>& rows, const std::optional<QRect>& control);

}  // namespace vireko::ShelfMenuPopup
