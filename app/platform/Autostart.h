// Starting Vireko with the desktop session: the XDG autostart entry $XDG_CONFIG_HOME/autostart/vireko.desktop.
#pragma once

#include "app/services/LoginItemService.h"

#include <QByteArray>
#include <QString>

namespace vireko {

class Autostart final : public LoginItemService {
public:
    // `program` is what the entry starts: this program's file by default.
    explicit Autostart(QString entryPath = standardPath(), QString program = QString());

    static QString standardPath();
    // The entry's text for a program file.
    static QByteArray entry(const QString& program);
    // The program as the Exec key quotes it: inside double quotes, with the reserved characters escaped.
    static QString quoteExec(const QString& program);

    // An entry is there and the desktop has not been told to skip it (Hidden, or the GNOME switch off).
    bool isEnabled() const override;
    std::optional<QString> setEnabled(bool enabled) override;

    const QString& entryPath() const { return entryPath_; }

private:
    QString entryPath_;
    QString program_;
};

}  // namespace vireko
