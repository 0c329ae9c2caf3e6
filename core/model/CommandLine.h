// The command-line options that do not start the program but reach the running one: `--toggle`, `--show`
// and `--settings`, each sent as one request line over the single-instance socket, so that a desktop's
// own keyboard-shortcut settings (or a compositor's key bindings) can open the shelf.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace vireko::CommandLine {

struct Remote {
    QString option;       // as typed: "--toggle"
    QByteArray request;   // the request line: "toggle"
};

// The first of the options among the arguments (the program's name first, as in argv); nothing when none
// is there, and the program starts as usual.
std::optional<Remote> remote(const QStringList& arguments);

}  // namespace vireko::CommandLine
