// The tray icon: made and removed with the setting, menu rows from the core model, commands by hook.
#include "app/shell/StatusItem.h"

#include "app/shell/TrayIcon.h"
#include "core/model/Feedback.h"
#include "core/model/InfoDictionary.h"
#include "core/model/Log.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

namespace vireko {

// Keeps a tray icon and its menu in step with the program's state while the icon is switched on.
// The callbacks become hooks; refresh() asks them for the current state, StatusMenu turns that
// into rows, and a chosen row comes back through run() to its hook. shownUpdate_ and rows_
// remember what is on display, so the icon and the menu are redone only on a difference, and must
// be cleared when that display is gone or out of date. A null tray_ means the icon is off.
StatusItem::StatusItem(Hooks hooks, QObject* parent) : QObject(parent), hooks_(std::move(hooks))
{
    // The icon is drawn in the palette's text colour: a new palette (a dark panel) draws it again.
    qApp->installEventFilter(this);
}

bool StatusItem::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && tray_) {
        // With no update waiting, refresh() would otherwise compare false with false and keep the
        // icon in the old colour.
        shownUpdate_.reset();
        refresh();
    }
    // The filter only watches: false lets the event go on to its target.
    return false;
}

namespace {

StatusItem::Hooks hooksFrom(StatusCallbacks cb)
{
    StatusItem::Hooks h;
    h.unread = cb.unread;
    h.updateVersion = [reminder = cb.updateReminder]() -> std::optional<QString> {
        if (!reminder) return std::nullopt;
        const auto r = reminder();
        return r ? std::optional<QString>(r->version) : std::nullopt;
    };
    h.hasFeedbackAddress = [] { return Feedback::address(InfoDictionary::main()).has_value(); };
    h.toggleShelf = cb.toggleShelf;
    h.showUpdate = cb.showUpdate;
    const auto commands = cb.commands;
    // Makes a hook from a pointer to a ShellCommands member. The hook asks for the commands at
    // each click, so ones set after the icon was made still take effect.
    const auto command = [commands](std::function<void()> ShellCommands::*which) {
        return [commands, which] {
            if (!commands) return;
            // A local copy keeps the closure alive while it runs, even if it replaces the
            // commands.
            const ShellCommands now = commands();
            if (now.*which) (now.*which)();
        };
    };
    h.settings = command(&ShellCommands::settings);
    h.checkForUpdates = command(&ShellCommands::checkForUpdates);
    h.feedback = command(&ShellCommands::feedback);
    h.quit = command(&ShellCommands::quit);
    return h;
}

}  // namespace

StatusItem::StatusItem(StatusCallbacks callbacks, QObject* parent)
    : StatusItem(hooksFrom(std::move(callbacks)), parent)
{
}

StatusItem::~StatusItem()
{
    setVisible(false);
}

void StatusItem::setVisible(bool visible)
{
    if (tray_ && !visible) {
        tray_->hide();
        delete tray_;
        tray_ = nullptr;
        delete menu_.data();
        // Cleared along with the menu: the next icon starts with an empty menu, and rows equal to
        // the remembered ones would skip the rebuild and leave it empty.
        rows_.clear();
        shownUpdate_.reset();
        return;
    }
    if (tray_ || !visible) return;
    tray_ = new QSystemTrayIcon(this);
    // Has no parent, and setContextMenu() takes no ownership, so setVisible(false) has to delete
    // it.
    menu_ = new QMenu;
    tray_->setContextMenu(menu_);
    // A plain click opens the same menu, as the icon in a menu bar does.
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && menu_) menu_->popup(QCursor::pos());
    });
    // The rows are read again as the menu opens: the count of new items may have moved since.
    connect(menu_, &QMenu::aboutToShow, this, &StatusItem::refresh);
    // Gives the tray its icon and rows before it is shown.
    refresh();
    tray_->show();
}

void StatusItem::tell(const QString& text)
{
    // Logged in any case, as there may be no icon to show the message from.
    Log::write(Log::Category::app, Log::Level::error, text);
    if (tray_) tray_->showMessage(QStringLiteral("Vireko"), text, QSystemTrayIcon::Warning);
}

void StatusItem::refresh()
{
    if (!tray_) return;
    StatusMenu::Inputs in;
    in.unread = hooks_.unread ? hooks_.unread() : 0;
    in.updateVersion = hooks_.updateVersion ? hooks_.updateVersion() : std::nullopt;
    in.hasFeedbackAddress = hooks_.hasFeedbackAddress && hooks_.hasFeedbackAddress();
    const bool update = in.updateVersion.has_value();
    // An empty shownUpdate_ differs from both true and false, so a new tray gets its icon even
    // when no update waits.
    if (shownUpdate_ != update) {
        tray_->setIcon(TrayIcon::icon(update));
        tray_->setToolTip(StatusMenu::accessibleName(update));
        shownUpdate_ = update;
    }
    const auto rows = StatusMenu::rows(in);
    if (rows != rows_) rebuild(rows);
}

void StatusItem::rebuild(const std::vector<StatusMenu::Row>& rows)
{
    rows_ = rows;
    // Deletes the actions the menu owns, and their connections go with them.
    menu_->clear();
    for (const auto& row : rows) {
        if (row.isSeparator()) {
            menu_->addSeparator();
            continue;
        }
        QAction* action = menu_->addAction(row.title);
        if (!row.shortcut.isEmpty()) action->setShortcut(QKeySequence(row.shortcut));
        // Shown beside the title; the keys themselves belong to the application's shortcuts.
        action->setShortcutContext(Qt::WidgetShortcut);
        const auto command = row.command;
        connect(action, &QAction::triggered, this, [this, command] { run(command); });
    }
}

void StatusItem::run(StatusMenu::Command command)
{
    using C = StatusMenu::Command;
    const std::function<void()>* hook = nullptr;
    switch (command) {
        case C::showUpdate:
            hook = &hooks_.showUpdate;
            break;
        case C::toggleShelf:
            hook = &hooks_.toggleShelf;
            break;
        case C::settings:
            hook = &hooks_.settings;
            break;
        case C::checkForUpdates:
            hook = &hooks_.checkForUpdates;
            break;
        case C::feedback:
            hook = &hooks_.feedback;
            break;
        case C::quit:
            hook = &hooks_.quit;
            break;
        case C::none:
            break;
    }
    // The none command leaves hook null, and a hook itself may be unset; either way the click does
    // nothing.
    if (hook && *hook) (*hook)();
}

}  // namespace vireko
