// Reading the session kind from WAYLAND_DISPLAY and DISPLAY.
#include "core/model/DesktopSession.h"

namespace vireko::DesktopSession {

Kind kind(const Env::Environment& env)
{
    const bool wayland = Env::string(QStringLiteral("WAYLAND_DISPLAY"), env).has_value();
    const bool x = Env::string(QStringLiteral("DISPLAY"), env).has_value();
    if (wayland) return x ? Kind::xwayland : Kind::waylandOnly;
    return x ? Kind::x11 : Kind::none;
}

std::optional<QString> platformOverride(const Env::Environment& env)
{
    if (kind(env) != Kind::xwayland) return std::nullopt;
    if (Env::string(QStringLiteral("QT_QPA_PLATFORM"), env)) return std::nullopt;
    return QStringLiteral("xcb");
}

}  // namespace vireko::DesktopSession
