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

std::optional<QString> platformOverride(const Env::Environment& env, const QStringList& arguments)
{
    if (kind(env) != Kind::xwayland) return std::nullopt;
    if (Env::string(QStringLiteral("QT_QPA_PLATFORM"), env)) return std::nullopt;
    for (const QString& argument : arguments)
        if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform") ||
            argument.startsWith(QLatin1String("-platform=")) || argument.startsWith(QLatin1String("--platform=")))
            return std::nullopt;
    return QStringLiteral("xcb");
}

}  // namespace vireko::DesktopSession
