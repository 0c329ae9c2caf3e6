// The rows of the tray icon's menu, worked out from what the menu shows: new items, a waiting update and
// whether feedback has an address.
#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace vireko {

struct StatusMenu {
    enum class Command { none, showUpdate, toggleShelf, settings, checkForUpdates, feedback, quit };

    struct Row {
        Command command = Command::none;  // none: a separator
        QString title;
        // A key sequence in Qt's portable form ("Ctrl+,"), shown beside the title.
        QString shortcut;

        bool isSeparator() const { return command == Command::none; }
        bool operator==(const Row&) const = default;
    };

    struct Inputs {
        int unread = 0;
        // The marketing version of the update waiting to be installed.
        std::optional<QString> updateVersion;
        bool hasFeedbackAddress = false;
        bool operator==(const Inputs&) const = default;
    };

    static std::vector<Row> rows(const Inputs& inputs);
    // The icon's name for assistive technology, also its tooltip.
    static QString accessibleName(bool updateWaiting);
    static QString showShelfTitle(int unread);
};

}  // namespace vireko
