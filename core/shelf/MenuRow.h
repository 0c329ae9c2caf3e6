// One row of a shelf menu as plain values: a command with its title, optional count, check mark and enabling,
// a separator, or a submenu. The application turns rows into its own menus.
#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace vireko {

struct MenuRow {
    enum class Kind { command, separator, submenu };

    Kind kind = Kind::command;
    QString title;
    std::optional<int> count;  // shown after the title, two spaces apart, in the secondary colour
    bool checked = false;
    bool enabled = true;
    std::function<void()> run;  // none for a disabled row, a separator or a submenu
    QList<MenuRow> rows;        // of a submenu
    bool destructive = false;   // deletes: drawn as such

    static MenuRow separator() { return MenuRow{Kind::separator, {}, {}, false, false, {}, {}}; }
    static MenuRow command(QString title, std::function<void()> run)
    {
        return MenuRow{Kind::command, std::move(title), {}, false, true, std::move(run), {}};
    }
    static MenuRow submenu(QString title, QList<MenuRow> rows)
    {
        return MenuRow{Kind::submenu, std::move(title), {}, false, true, {}, std::move(rows)};
    }
};

}  // namespace vireko
