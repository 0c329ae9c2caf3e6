// Activation through EWMH: the active window read from the root, activation asked of the window manager.
#include "app/platform/X11Activation.h"

#include "app/platform/Ewmh.h"
#include "app/platform/XcbConnection.h"

#include <unistd.h>
#include <QGuiApplication>
#include <QWidget>

namespace vireko {

AppActivation& AppActivation::standard()
{
    static X11Activation activation(nullptr);
    static bool connected = false;
    if (!connected) {
        if (XcbConnection* c = XcbConnection::application()) {
            activation = X11Activation(c);
            connected = true;
        }
    }
    return activation;
}

bool X11Activation::isActive() const
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

std::optional<AppActivation::Window> X11Activation::frontmost()
{
    if (!connection_ || isActive()) return std::nullopt;
    Ewmh ewmh(*connection_);
    const auto window = ewmh.activeWindow();
    if (!window) return std::nullopt;
    // A window of ours that Qt does not count as active yet is not another application.
    if (ewmh.windowPid(*window) == quint32(::getpid())) return std::nullopt;
    return *window;
}

void X11Activation::activate(QWidget* window)
{
    if (!window) return;
    window->show();
    window->raise();
    window->activateWindow();
    // Qt asks as an application, which focus-stealing prevention may refuse; the user asked for this.
    if (connection_ && QGuiApplication::platformName() == QLatin1String("xcb"))
        Ewmh(*connection_).activate(xcb_window_t(window->winId()));
}

void X11Activation::returnTo(Window window)
{
    if (!connection_) return;
    Ewmh ewmh(*connection_);
    if (ewmh.exists(window)) ewmh.activate(window);
}

}  // namespace vireko
