// The tray icon and its menu. The menu is kept current whenever what it shows changes, never rebuilt as
// it opens: tray hosts that show it over D-Bus do not wait for a late rebuild.
#pragma once

#include "app/services/StatusItemService.h"
#include "core/model/StatusMenu.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QSystemTrayIcon;

namespace vireko {

class StatusItem : public QObject, public StatusItemService {
    Q_OBJECT
public:
    // What the menu reads and does. Each read happens on refresh(); each command when its row is chosen.
    struct Hooks {
        std::function<int()> unread;
        std::function<std::optional<QString>()> updateVersion;
        std::function<bool()> hasFeedbackAddress;
        std::function<void()> toggleShelf;
        std::function<void()> showUpdate;
        std::function<void()> settings;
        std::function<void()> checkForUpdates;
        std::function<void()> feedback;
        std::function<void()> quit;
    };

    explicit StatusItem(Hooks hooks, QObject* parent = nullptr);
    // The delegate's callbacks; the commands are read when a row is chosen, the feedback address from the
    // information dictionary.
    explicit StatusItem(StatusCallbacks callbacks, QObject* parent = nullptr);
    ~StatusItem() override;

    // Shows or removes the icon; a new icon comes with a new menu.
    void setVisible(bool visible) override;
    // The same as refresh(): the icon and the menu follow one and the same state.
    void refreshIcon() override { refresh(); }
    // A message from the icon while it is shown; always in the log.
    void tell(const QString& text) override;
    bool isVisible() const { return tray_ != nullptr; }
    // Reads the hooks again and brings icon, tooltip and menu up to date (the menu only when its rows
    // changed). To be called on every change of the new-item count, the waiting update or the palette.
    void refresh();

    // For tests and the tray host: the current menu, null while hidden.
    QMenu* menu() const { return menu_.data(); }
    QSystemTrayIcon* tray() const { return tray_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild(const std::vector<StatusMenu::Row>& rows);
    void run(StatusMenu::Command command);

    Hooks hooks_;
    QSystemTrayIcon* tray_ = nullptr;
    QPointer<QMenu> menu_;
    std::vector<StatusMenu::Row> rows_;
    std::optional<bool> shownUpdate_;
};

}  // namespace vireko
