// What kind of desktop session the program starts in, read from its environment, and the Qt platform it
// must run on there: the panels need X11, which a Wayland session offers through XWayland.
#pragma once

#include "core/model/Env.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace vireko::DesktopSession {

enum class Kind {
    x11,          // DISPLAY only
    xwayland,     // WAYLAND_DISPLAY and DISPLAY: we run as an X client of XWayland
    waylandOnly,  // WAYLAND_DISPLAY without DISPLAY: no panels, no hot key of ours
    none,         // neither (a console, a test without a screen)
};

Kind kind(const Env::Environment& env);
// Whether global input reaches us only through the desktop (portal, its own shortcut settings).
inline bool isWayland(Kind k) { return k == Kind::xwayland || k == Kind::waylandOnly; }

// The platform to set before the application object is made: "xcb" on a Wayland session with XWayland,
// unless the user chose one (QT_QPA_PLATFORM, or Qt's -platform option among `arguments`); nothing
// otherwise (Qt's own choice stands).
std::optional<QString> platformOverride(const Env::Environment& env, const QStringList& arguments = {});

}  // namespace vireko::DesktopSession
