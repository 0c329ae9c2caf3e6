// Menu rows that run a stored closure: the tray menu and the shelf's menus build their rows this way.
#pragma once

#include <QAction>
#include <functional>

namespace vireko::MenuAction {

// A row with the title and no shortcut; it runs `handler` each time it is chosen, for as long as it exists.
inline QAction* item(const QString& title, std::function<void()> handler, QObject* parent)
{
    auto* action = new QAction(title, parent);
    QObject::connect(action, &QAction::triggered, action, [handler = std::move(handler)] {
        if (handler) handler();
    });
    return action;
}

}  // namespace vireko::MenuAction
