/*
 * Turns menu rows into a QMenu, places it against the pressed control and runs it until it closes.
 * show() builds the menu first because its height decides the place, then brackets the blocking
 * exec() with the model's opened and closed calls.
 */
#include "app/shelf/ShelfMenuPopup.h"

#include "app/canvas/MenuRows.h"
#include "core/display/DisplayLayout.h"
#include "core/motion/ShelfMetrics.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <limits>

namespace vireko::ShelfMenuPopup {

QPoint position(const QRect& control, const std::optional<QRect>& available, int menuHeight)
{
    // The placement rule works with y growing upwards; negating Qt's y gives that without a screen height.
    const double bottom = control.y() + control.height();
    // In these flipped coordinates a rectangle's y is its lower edge: a control at y 80 with
    // height 20 gets -100.
    const Rect up(control.x(), -bottom, control.width(), control.height());
    const double infinity = std::numeric_limits<double>::infinity();
    // Without a screen both limits are infinite, so neither edge restricts the place.
    const double floor = available ? -double(available->y() + available->height()) : -infinity;
    const double ceiling = available ? -double(available->y()) - ShelfMetrics::menuLift : infinity;
    const double origin = MenuPlacement::originY(up, menuHeight, floor, ceiling, ShelfMetrics::menuGap);
    // The origin is taken as a distance upwards from the control's lower edge: with that edge at
    // 100, an origin of -6 puts the menu's top at 106.
    return QPoint(control.x(), int(std::lround(bottom - origin)));
}

namespace {

void addRows(QMenu& menu, const QList<MenuRow>& rows)
{
    // Submenus pass through here too, by the recursion below, so each level gets the same setup.
    MenuRows::use(&menu);
    for (const MenuRow& row : rows) {
        switch (row.kind) {
            case MenuRow::Kind::separator:
                menu.addSeparator();
                break;
            case MenuRow::Kind::submenu:
                addRows(*menu.addMenu(row.title), row.rows);
                break;
            case MenuRow::Kind::command: {
                // An ampersand in an item's title is text, not a mnemonic.
                QAction* action = menu.addAction(QString(row.title).replace(u'&', QStringLiteral("&&")));
                if (row.count) MenuRows::setCount(action, row.title, *row.count);
                MenuRows::setDestructive(action, row.destructive);
                // Only a checked row is made checkable, and this must come first: setChecked() has
                // no effect on an action that is not checkable.
                action->setCheckable(row.checked);
                action->setChecked(row.checked);
                action->setEnabled(row.enabled && row.run);
                // The command is copied into the connection, so the menu does not depend on the
                // rows staying alive.
                if (row.run)
                    QObject::connect(action, &QAction::triggered, action, [run = row.run] { run(); });
                break;
            }
        }
    }
}

}  // namespace

std::unique_ptr<QMenu> build(const QList<MenuRow>& rows)
{
    auto menu = std::make_unique<QMenu>();
    addRows(*menu, rows);
    return menu;
}

void show(ShelfModel& model, const QList<MenuRow>& rows, const std::optional<QRect>& control)
{
    std::unique_ptr<QMenu> menu = build(rows);
    model.menuOpened();
    QPoint at = QCursor::pos();
    if (control) {
        QScreen* screen = QGuiApplication::screenAt(control->center());
        at = position(*control, screen ? std::optional<QRect>(screen->availableGeometry()) : std::nullopt,
                      menu->sizeHint().height());
    }
    // exec() runs its own event loop, and a chosen command runs inside it, before menuClosed().
    menu->exec(at);
    model.menuClosed();
}

}  // namespace vireko::ShelfMenuPopup
