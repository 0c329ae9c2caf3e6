// Bringing our own windows forward and handing the focus back to the application the user came from.
#pragma once

#include <QtGlobal>
#include <optional>

class QWidget;

namespace vireko {

class XcbConnection;

class AppActivation {
public:
    // Another application's window, as remembered before one of ours took the focus.
    using Window = quint32;

    virtual ~AppActivation() = default;
    // Whether one of our windows has the focus.
    virtual bool isActive() const = 0;
    // The window of another application that has the focus now; nothing when ours has it or no window
    // manager says.
    virtual std::optional<Window> frontmost() = 0;
    // Shows, raises and focuses one of our windows, whatever application is in front.
    virtual void activate(QWidget* window) = 0;
    // Gives the focus back to a remembered window, when it still exists.
    virtual void returnTo(Window window) = 0;

    // EWMH on the given connection when there is one; else what Qt alone can do.
    static AppActivation& standard();
};

}  // namespace vireko
