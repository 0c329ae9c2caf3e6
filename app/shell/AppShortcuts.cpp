// Application shortcuts for the main menu's commands, taken from every key press before the focused widget
// sees it. (A QShortcut of application context only works while the widget it hangs on is shown.)
#include "app/shell/AppShortcuts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace vireko {

AppShortcuts::AppShortcuts(QObject* parent) : QObject(parent)
{
}

void AppShortcuts::install(MainMenuTargets targets)
{
    const bool first = bindings_.empty();
    bindings_.clear();
    bindings_.push_back(
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Comma), std::move(targets.showPreferences)});
    bindings_.push_back({QKeyCombination(Qt::ControlModifier, Qt::Key_Q), std::move(targets.quit)});
    // Closes the window in front, as the Window menu's Close does.
    bindings_.push_back({QKeyCombination(Qt::ControlModifier, Qt::Key_W), [] {
                             if (QWidget* window = QApplication::activeWindow()) window->close();
                         }});
    if (first) qApp->installEventFilter(this);
}

AppShortcuts::~AppShortcuts()
{
    if (qApp) qApp->removeEventFilter(this);
}

bool AppShortcuts::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    // A key press is offered to the focus widget and then, unhandled, to its parents: take it only once,
    // where it starts, and only inside one of our windows.
    if (!watched->isWidgetType()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeyCombination pressed(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key()));
    for (const auto& binding : bindings_) {
        if (binding.keys != pressed) continue;
        if (event->type() == QEvent::ShortcutOverride) {
            // Keeps the widget from treating the combination as its own shortcut.
            event->accept();
            return true;
        }
        if (binding.run) binding.run();
        return true;
    }
    return false;
}

}  // namespace vireko
