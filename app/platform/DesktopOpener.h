// Hands an address to the desktop's opener (xdg-open), started through ChildProcess like every child, and
// reports on the GUI thread whether it took it.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace vireko {

class DesktopOpener {
public:
    static constexpr const char* program = "xdg-open";

    // Starts the opener for the address; `done` runs on the calling thread's event loop with whether the
    // opener ended well. False (and `done` never runs) when no opener could start.
    static bool open(const QUrl& url, std::function<void(bool opened)> done = {});

    // Calls `ended` with the child's wait status once it ends, from the calling thread's event loop.
    static void watch(pid_t pid, std::function<void(int status)> ended);
};

}  // namespace vireko
