// The tray menu's rows in their order.
#include "core/model/StatusMenu.h"

namespace vireko {

QString StatusMenu::showShelfTitle(int unread)
{
    if (unread >= 1)
        return QStringLiteral("Show Shelf (") + QString::number(unread) + QStringLiteral(" new)");
    return QStringLiteral("Show Shelf");
}

std::vector<StatusMenu::Row> StatusMenu::rows(const Inputs& in)
{
    std::vector<Row> rows;
    const Row separator;
    if (in.updateVersion) {
        rows.push_back({Command::showUpdate,
                        QStringLiteral("Update to Vireko ") + *in.updateVersion + QStringLiteral("…"),
                        {}});
        rows.push_back(separator);
    }
    rows.push_back({Command::toggleShelf, showShelfTitle(in.unread), {}});
    rows.push_back(separator);
    rows.push_back({Command::settings, QStringLiteral("Settings…"), QStringLiteral("Ctrl+,")});
    rows.push_back({Command::checkForUpdates, QStringLiteral("Check for Updates…"), {}});
    if (in.hasFeedbackAddress) rows.push_back({Command::feedback, QStringLiteral("Send Feedback…"), {}});
    rows.push_back(separator);
    rows.push_back({Command::quit, QStringLiteral("Quit Vireko"), QStringLiteral("Ctrl+Q")});
    return rows;
}

QString StatusMenu::accessibleName(bool updateWaiting)
{
    return updateWaiting ? QStringLiteral("Vireko, update available") : QStringLiteral("Vireko");
}

}  // namespace vireko
